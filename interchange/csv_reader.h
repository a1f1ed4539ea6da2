#pragma once
// Reading CSV as export and spreadsheets write it (RFC 4180), one field at
// a time, so that memory stays the same whatever the input: fields
// separated by commas (or the separator given: European spreadsheets write
// ';'), rows ended by CR LF (a bare LF or CR is taken too,
// and the last row may lack its line end), a field in double quotes may hold
// commas, line ends and doubled double quotes. Empty lines and a UTF-8 byte
// order mark at the start are skipped. A field that is kept holds at most
// 255 characters; one that is passed over is never held at all. A malformed
// field is refused once the reader has passed over it to its end: the
// reader can go on with the row's next field, or the next row.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "interchange/byte_source.h"

namespace dg {

class CsvFormatError : public std::exception {
 public:
  CsvFormatError(long line, std::string reason, std::size_t column = 0)
      : line_(line), column_(column), reason_(std::move(reason)) {}
  long line() const { return line_; }
  // The field's place in its row, from 1; 0 for the row as a whole.
  std::size_t column() const { return column_; }
  const std::string& reason() const { return reason_; }
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  long line_;
  std::size_t column_;
  std::string reason_;
};

// How the characters of a kept field are counted for its limit.
enum class CharacterCount { kBytes, kUtf8 };

class CsvReader {
 public:
  static constexpr std::size_t kMaxFieldCharacters = 255;
  // The separator the first row uses: ';', TAB or '|' (the one it holds
  // most of outside double quotes) when it holds no comma, else a comma.
  static constexpr char kSeparatorOfFirstRow = '\0';

  CsvReader(ByteSource& source, CharacterCount counting, char separator = ',');

  // The separator fields are split at (once the first row has begun, the
  // one kSeparatorOfFirstRow found).
  char separator() const { return separator_; }
  // Where the reader stands in the source: after a field (and its
  // separator), where the next begins.
  std::uint64_t position() const { return offset(); }

  // Moves to the next row (passing over what is left of the current one);
  // false when the input has no more.
  bool start_row();
  // The line the current row begins on, from 1.
  long row_line() const { return row_line_; }
  // The place in its row of the field read last, from 1.
  std::size_t field_column() const { return column_; }
  // Where the current row's bytes begin in the source, and, after
  // finish_row(), where they end (past its line end).
  std::uint64_t row_begin() const { return row_begin_; }
  std::uint64_t row_end() const { return row_end_; }
  // Passes over the rest of the current row, malformed fields too.
  void finish_row();
  // Reads the row's next field into *field, or passes over it when field is
  // null; false (nothing read) when the row has no more fields. what names
  // the field in the error for a kept field longer than the limit ("the
  // real name is longer than 255 characters"), raised as soon as its 256th
  // character is met.
  bool next_field(std::string* field, std::string_view what = "a field");

  // Raises CsvFormatError (naming the row's first line) for a double quote
  // inside an unquoted field, text after a closing double quote, a quoted
  // field still open at the end, or a kept field too long, with the field's
  // column; RaisedError when reading the source fails.

 private:
  int peek();
  int get();
  bool fill();
  void skip_byte_order_mark();
  void find_separator_of_first_row();
  void consume_line_end();
  bool take_field_end();
  std::uint64_t offset() const { return dropped_ + position_; }
  void keep(std::string* field, int c);
  void pass_to_field_end();
  [[noreturn]] void refuse(std::string reason);
  void read_unquoted(std::string* field);
  void read_quoted(std::string* field);

  ByteSource& source_;
  CharacterCount counting_;
  char separator_;
  std::vector<char> buffer_ = std::vector<char>(std::size_t{64} * 1024);
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool source_ended_ = false;
  bool started_ = false;
  long line_ = 1;
  long row_line_ = 0;
  bool in_row_ = false;
  bool field_pending_ = false;  // a comma was taken: one more field follows
  std::size_t characters_ = 0;  // of the field being kept
  bool too_long_ = false;       // the field being kept passed 255 characters
  std::size_t column_ = 0;
  std::uint64_t dropped_ = 0;  // bytes of the source before the buffer's first
  std::uint64_t row_begin_ = 0;
  std::uint64_t row_end_ = 0;
};

}  // namespace dg
