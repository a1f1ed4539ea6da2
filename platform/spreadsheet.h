#pragma once
// A spreadsheet file written a row at a time, every cell a text cell: a
// spreadsheet program shows each exactly as written (leading zeros, a
// leading '=', '+', '-' or '@', accents) and never reads one as a number or
// a formula.
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace dg {

class SpreadsheetFile {
 public:
  // A file never finished leaves nothing at its path.
  virtual ~SpreadsheetFile() = default;
  // Appends a row; each cell is UTF-8 text.
  virtual void add_row(std::span<const std::string_view> cells) = 0;
  // Writes the file: it appears at its path whole, in place of any file
  // there, or not at all. Raises RaisedError (the file table's number, the
  // path with it).
  virtual void finish() = 0;
};

class Spreadsheets {
 public:
  virtual ~Spreadsheets() = default;
  // A new workbook of one sheet for path. Raises RaisedError: 53 when the
  // spreadsheet library cannot be loaded, the file table's number when the
  // file's folder cannot take it.
  virtual std::unique_ptr<SpreadsheetFile> create(const std::string& path) = 0;
};

}  // namespace dg
