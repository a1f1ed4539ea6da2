#pragma once
// A spreadsheet file written a row at a time, every cell a text cell: a
// spreadsheet program shows each exactly as written (leading zeros, a
// leading '=', '+', '-' or '@', accents) and never reads one as a number or
// a formula.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace dg {

class SpreadsheetFile {
 public:
  // A workbook never finished leaves nothing behind.
  virtual ~SpreadsheetFile() = default;
  // Appends a row; each cell is UTF-8 text.
  virtual void add_row(std::span<const std::string_view> cells) = 0;
  // Makes the workbook and writes it whole to out, from out's first byte.
  // Raises RaisedError (the file table's number, with the path of the
  // scratch file or of out).
  virtual void finish(File& out) = 0;
};

class Spreadsheets {
 public:
  virtual ~Spreadsheets() = default;
  // A new workbook of one sheet, built in scratch space of its own.
  // Raises RaisedError: 53 when the spreadsheet library cannot be loaded,
  // the file table's number when no scratch space can be made.
  virtual std::unique_ptr<SpreadsheetFile> create() = 0;
};

}  // namespace dg
