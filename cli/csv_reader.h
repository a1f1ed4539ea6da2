#pragma once
// Reading CSV as export writes it (RFC 4180): fields separated by commas,
// rows ended by CR LF (a bare LF or CR is taken too, and the last row may
// lack its line end), a field in double quotes may hold commas, line ends
// and doubled double quotes. Empty lines and a UTF-8 byte order mark at
// the start are skipped.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace dg {

struct CsvRow {
  long line = 0;  // the line the row begins on, from 1
  std::vector<std::string> fields;
};

class CsvFormatError : public std::exception {
 public:
  CsvFormatError(long line, std::string reason) : line_(line), reason_(std::move(reason)) {}
  long line() const { return line_; }
  const std::string& reason() const { return reason_; }
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  long line_;
  std::string reason_;
};

class CsvReader {
 public:
  explicit CsvReader(File& source) : source_(source) {}

  // Reads the next row into row; false when the input has no more. Raises
  // CsvFormatError (naming the row's first line) for a double quote inside
  // an unquoted field, text after a closing double quote, or a quoted field
  // still open at the end; RaisedError when reading the source fails.
  bool next_row(CsvRow& row);

 private:
  enum class FieldEnd { kComma, kRowEnd };
  int peek();
  int get();
  void consume_line_end();
  bool skip_empty_lines();
  std::optional<FieldEnd> take_field_end();
  FieldEnd read_field(std::string& field, long row_line);
  FieldEnd read_quoted_field(std::string& field, long row_line);
  FieldEnd end_after_field(long row_line);

  File& source_;
  std::vector<char> buffer_ = std::vector<char>(std::size_t{64} * 1024);
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool source_ended_ = false;
  bool started_ = false;
  long line_ = 1;
};

}  // namespace dg
