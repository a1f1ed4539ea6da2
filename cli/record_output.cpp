/*
 * Lays records out as TSV lines or CSV rows and gathers them into blocks for a stream. Both
 * layouts run through append_record, which takes the field rule, separator and line end from a
 * RecordFormat. A caller appends to LineWriter's pending text, calls line_done() after each line
 * and must call flush() at the end, since destroying the writer does not write what is left.
 */
#include "cli/record_output.h"

namespace dg {

namespace {

constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

bool needs_escapes(std::string_view field) {
  for (char c : field) {
    if (c == '\t' || c == '\r' || c == '\n') return true;
  }
  return false;
}

void append_tsv_field(std::string& text, std::string_view field) {
  if (!needs_escapes(field)) {
    text += field;  // the usual case, in one piece
    return;
  }
  for (char c : field) {
    switch (c) {
      case '\t': text += "\\t"; break;
      case '\r': text += "\\r"; break;
      case '\n': text += "\\n"; break;
      default: text += c;
    }
  }
}

bool needs_quotes(std::string_view field) {
  // An empty field has to leave here: front() and back() are undefined on an empty view.
  if (field.empty()) return false;
  if (field.front() == ' ' || field.back() == ' ') return true;
  for (char c : field) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

void append_csv_field(std::string& text, std::string_view field) {
  if (!needs_quotes(field)) {
    text += field;
    return;
  }
  // A field He "Ace" comes out as "He ""Ace""".
  text += '"';
  for (char c : field) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

// How one record is laid out on a line: its three fields, each written by
// the format's rule, then the separator between them and the line end.
struct RecordFormat {
  void (*append_field)(std::string& text, std::string_view field);
  char separator;
  std::string_view line_end;
};

constexpr RecordFormat kTsv{append_tsv_field, '\t', "\n"};
constexpr RecordFormat kCsv{append_csv_field, ',', "\r\n"};

void append_record(std::string& text, const RecordFormat& format, std::string_view number,
                   std::string_view real_name, std::string_view handle) {
  format.append_field(text, number);
  text += format.separator;
  format.append_field(text, real_name);
  text += format.separator;
  format.append_field(text, handle);
  text += format.line_end;
}

}  // namespace

void LineWriter::line_done() {
  // Tested only between lines, so a block may run past kBlockSize by part of a line but does not
  // split one.
  if (pending_.size() >= kBlockSize) flush();
}

void LineWriter::flush() {
  if (pending_.empty()) return;
  out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  pending_.clear();
}

void append_tsv_line(std::string& text, std::string_view number, std::string_view real_name,
                     std::string_view handle) {
  append_record(text, kTsv, number, real_name, handle);
}

void append_csv_row(std::string& text, std::string_view number, std::string_view real_name,
                    std::string_view handle) {
  append_record(text, kCsv, number, real_name, handle);
}

}  // namespace dg
