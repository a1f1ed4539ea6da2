#include "cli/record_output.h"

namespace dg {

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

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
  text += '"';
  for (char c : field) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

}  // namespace

void LineWriter::line_done() {
  if (pending_.size() >= kBlockSize) flush();
}

void LineWriter::flush() {
  if (pending_.empty()) return;
  out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  pending_.clear();
}

void append_tsv_line(std::string& text, std::string_view number, std::string_view real_name,
                     std::string_view handle) {
  append_tsv_field(text, number);
  text += '\t';
  append_tsv_field(text, real_name);
  text += '\t';
  append_tsv_field(text, handle);
  text += '\n';
}

void append_csv_row(std::string& text, std::string_view number, std::string_view real_name,
                    std::string_view handle) {
  append_csv_field(text, number);
  text += ',';
  append_csv_field(text, real_name);
  text += ',';
  append_csv_field(text, handle);
  text += "\r\n";
}

}  // namespace dg
