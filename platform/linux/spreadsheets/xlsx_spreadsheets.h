#pragma once
// Spreadsheets as xlsx workbooks, written by libxlsxwriter (loaded when the
// first one is made). A workbook is built in a private folder made beside
// its path (mode 0700, a fresh name) and renamed into place once whole:
// nobody meets a half-written file, and nothing in a shared folder can be
// made to point the write elsewhere.
#include <memory>
#include <string>

#include "platform/spreadsheet.h"

namespace dg {

class XlsxSpreadsheets final : public Spreadsheets {
 public:
  // library: the soname to load (tests name one that is missing).
  explicit XlsxSpreadsheets(std::string library = "libxlsxwriter.so.4");
  std::unique_ptr<SpreadsheetFile> create(const std::string& path) override;

 private:
  std::string library_;
};

}  // namespace dg
