#include "cli/csv_reader.h"

namespace dg {

namespace {
constexpr int kEnd = -1;
}  // namespace

int CsvReader::peek() {
  if (position_ == filled_ && !source_ended_) {
    filled_ = source_.read(buffer_.data(), buffer_.size());
    position_ = 0;
    source_ended_ = filled_ == 0;
  }
  if (position_ == filled_) return kEnd;
  return static_cast<unsigned char>(buffer_[position_]);
}

int CsvReader::get() {
  int c = peek();
  if (c != kEnd) ++position_;
  return c;
}

// CR LF, a bare LF or a bare CR: one line end.
void CsvReader::consume_line_end() {
  if (get() == '\r' && peek() == '\n') get();
  ++line_;
}

// Skips empty lines (and the byte order mark before the first row);
// answers whether a row follows.
bool CsvReader::skip_empty_lines() {
  if (!started_) {
    started_ = true;
    static constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
    if (peek() == kByteOrderMark[0] && filled_ - position_ >= 3 &&
        static_cast<unsigned char>(buffer_[position_ + 1]) == kByteOrderMark[1] &&
        static_cast<unsigned char>(buffer_[position_ + 2]) == kByteOrderMark[2]) {
      position_ += 3;
    }
  }
  while (peek() == '\r' || peek() == '\n') consume_line_end();
  return peek() != kEnd;
}

bool CsvReader::next_row(CsvRow& row) {
  if (!skip_empty_lines()) return false;
  row.line = line_;
  row.fields.clear();
  FieldEnd end = FieldEnd::kComma;
  while (end == FieldEnd::kComma) {
    row.fields.emplace_back();
    end = read_field(row.fields.back(), row.line);
  }
  return true;
}

// At the end of the input, a comma or a line end: takes the comma or the
// line end and says which it was.
std::optional<CsvReader::FieldEnd> CsvReader::take_field_end() {
  int c = peek();
  if (c == kEnd) return FieldEnd::kRowEnd;
  if (c == ',') {
    get();
    return FieldEnd::kComma;
  }
  if (c == '\r' || c == '\n') {
    consume_line_end();
    return FieldEnd::kRowEnd;
  }
  return std::nullopt;
}

CsvReader::FieldEnd CsvReader::read_field(std::string& field, long row_line) {
  if (peek() == '"') return read_quoted_field(field, row_line);
  for (;;) {
    if (const std::optional<FieldEnd> end = take_field_end()) return *end;
    if (peek() == '"') throw CsvFormatError(row_line, "a double quote inside a field that does not begin with one");
    field += static_cast<char>(get());
  }
}

CsvReader::FieldEnd CsvReader::read_quoted_field(std::string& field, long row_line) {
  get();  // the opening quote
  for (;;) {
    int c = get();
    if (c == kEnd) throw CsvFormatError(row_line, "a quoted field is not closed");
    if (c == '"') {
      if (peek() != '"') return end_after_field(row_line);
      get();
    }
    // Line ends inside the field still count as lines of the file.
    if (c == '\n' || (c == '\r' && peek() != '\n')) ++line_;
    field += static_cast<char>(c);
  }
}

CsvReader::FieldEnd CsvReader::end_after_field(long row_line) {
  if (const std::optional<FieldEnd> end = take_field_end()) return *end;
  throw CsvFormatError(row_line, "text after the closing double quote of a field");
}

}  // namespace dg
