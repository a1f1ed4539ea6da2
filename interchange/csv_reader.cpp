#include "interchange/csv_reader.h"

#include <cstring>

namespace dg {

namespace {
constexpr int kEnd = -1;
}  // namespace

CsvReader::CsvReader(ByteSource& source, CharacterCount counting, char separator)
    : source_(source), counting_(counting), separator_(separator) {}

// Reads more after what is still unread, keeping it; false at the end.
bool CsvReader::fill() {
  if (source_ended_) return false;
  dropped_ += position_;
  if (position_ == filled_) {
    position_ = filled_ = 0;
  } else if (position_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + position_, filled_ - position_);
    filled_ -= position_;
    position_ = 0;
  }
  std::size_t got = source_.read(buffer_.data() + filled_, buffer_.size() - filled_);
  source_ended_ = got == 0;
  filled_ += got;
  return got != 0;
}

int CsvReader::peek() {
  if (position_ == filled_ && !fill()) return kEnd;
  return static_cast<unsigned char>(buffer_[position_]);
}

int CsvReader::get() {
  int c = peek();
  if (c != kEnd) ++position_;
  return c;
}

void CsvReader::skip_byte_order_mark() {
  static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
  // A source may hand out a byte at a time: gather the first three.
  while (filled_ - position_ < 3 && fill()) {
  }
  if (filled_ - position_ >= 3 && std::memcmp(buffer_.data() + position_, kByteOrderMark, 3) == 0) position_ += 3;
}

// Looks at as much of the first row as the buffer holds.
void CsvReader::find_separator_of_first_row() {
  constexpr std::string_view kCandidates = ",;\t|";
  std::size_t counts[kCandidates.size()] = {};
  bool quoted = false;
  // Counted from the first unread byte, which fill() may move.
  for (std::size_t ahead = 0;; ++ahead) {
    if (position_ + ahead == filled_ && (ahead == buffer_.size() || !fill())) break;
    if (position_ + ahead >= filled_) break;
    const char c = buffer_[position_ + ahead];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    const std::size_t which = kCandidates.find(c);
    if (which != std::string_view::npos) ++counts[which];
  }
  separator_ = ',';
  if (counts[0] != 0) return;
  std::size_t most = 0;
  for (std::size_t i = 1; i < kCandidates.size(); ++i) {
    if (counts[i] > most) {
      most = counts[i];
      separator_ = kCandidates[i];
    }
  }
}

// CR LF, a bare LF or a bare CR: one line end.
void CsvReader::consume_line_end() {
  if (get() == '\r' && peek() == '\n') get();
  ++line_;
}

bool CsvReader::start_row() {
  if (!started_) {
    started_ = true;
    skip_byte_order_mark();
    if (separator_ == kSeparatorOfFirstRow) find_separator_of_first_row();
  }
  finish_row();
  while (peek() == '\r' || peek() == '\n') consume_line_end();
  if (peek() == kEnd) return false;
  row_line_ = line_;
  row_begin_ = row_end_ = offset();
  in_row_ = true;
  field_pending_ = true;
  column_ = 0;
  return true;
}

void CsvReader::finish_row() {
  while (in_row_) {
    try {
      if (!next_field(nullptr)) break;
    } catch (const CsvFormatError&) {
      // passed over to its end already
    }
  }
  if (row_end_ < offset()) row_end_ = offset();
}

// At a comma, a line end or the end of the input: takes it, noting whether
// another field follows, and answers true; otherwise false.
bool CsvReader::take_field_end() {
  int c = peek();
  if (c == separator_) {
    get();
    field_pending_ = true;
    return true;
  }
  if (c == kEnd || c == '\r' || c == '\n') {
    if (c != kEnd) consume_line_end();
    in_row_ = false;
    return true;
  }
  return false;
}

void CsvReader::keep(std::string* field, int c) {
  if (field == nullptr || too_long_) return;
  const bool starts_character = counting_ == CharacterCount::kBytes || (c & 0xC0) != 0x80;
  if (starts_character && ++characters_ > kMaxFieldCharacters) {
    too_long_ = true;
    return;
  }
  *field += static_cast<char>(c);
}

// Past a field gone wrong: its bytes to the next comma or line end, double
// quotes and all, as a person reading the line would end it.
void CsvReader::pass_to_field_end() {
  while (!take_field_end()) get();
}

void CsvReader::refuse(std::string reason) { throw CsvFormatError(row_line_, std::move(reason), column_); }

bool CsvReader::next_field(std::string* field, std::string_view what) {
  if (!in_row_ || !field_pending_) return false;
  field_pending_ = false;
  ++column_;
  if (field != nullptr) field->clear();
  characters_ = 0;
  too_long_ = false;
  if (peek() == '"') {
    read_quoted(field);
  } else {
    read_unquoted(field);
  }
  if (too_long_) refuse(std::string(what) + " is longer than 255 characters");
  return true;
}

void CsvReader::read_unquoted(std::string* field) {
  while (!take_field_end()) {
    if (peek() == '"') {
      pass_to_field_end();
      if (!too_long_) refuse("a double quote inside a field that does not begin with one");
      return;
    }
    keep(field, get());
  }
}

void CsvReader::read_quoted(std::string* field) {
  get();  // the opening quote
  for (;;) {
    int c = get();
    if (c == kEnd) {
      in_row_ = false;
      refuse("a quoted field is not closed");
    }
    if (c == '"') {
      if (peek() != '"') break;
      get();
    }
    // Line ends inside the field still count as lines of the file.
    if (c == '\n' || (c == '\r' && peek() != '\n')) ++line_;
    keep(field, c);
  }
  if (!take_field_end()) {
    pass_to_field_end();
    if (!too_long_) refuse("text after the closing double quote of a field");
  }
}

}  // namespace dg
