#pragma once
// Spreadsheets as xlsx workbooks, written by libxlsxwriter (loaded when the
// first one is made). A workbook is built in a private folder (mode 0700,
// a fresh name) in $TMPDIR, else /tmp, and copied into its output once
// whole; the folder goes with the workbook.
#include <memory>
#include <string>

#include "platform/spreadsheet.h"

namespace dg {

class XlsxSpreadsheets final : public Spreadsheets {
 public:
  // library: the soname to load (tests name one that is missing).
  explicit XlsxSpreadsheets(std::string library = "libxlsxwriter.so.4");
  std::unique_ptr<SpreadsheetFile> create() override;

 private:
  std::string library_;
};

}  // namespace dg
