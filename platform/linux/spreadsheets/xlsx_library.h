#pragma once
// The few libxlsxwriter calls an xlsx export makes, found in the library
// when an export first asks for a spreadsheet rather than at start-up: the
// dynamic loader has nothing more to resolve for the runs that never write
// one. Compiled against the library's headers, so the types are its own.
#ifdef DIALGUARD_HAVE_XLSXWRITER
#include <xlsxwriter.h>

namespace dg {

struct XlsxCalls {
  decltype(&::workbook_new_opt) new_workbook;
  decltype(&::workbook_add_worksheet) add_worksheet;
  decltype(&::workbook_add_format) add_format;
  decltype(&::format_set_num_format) set_num_format;
  decltype(&::worksheet_write_string) write_string;
  decltype(&::worksheet_set_column) set_column;
  decltype(&::worksheet_freeze_panes) freeze_panes;
  decltype(&::workbook_close) close;
};

// The calls of the library of that name, loaded once and kept for the
// process's life; null when it cannot be loaded or lacks one of them.
const XlsxCalls* xlsx_calls(const char* library);

}  // namespace dg

#endif  // DIALGUARD_HAVE_XLSXWRITER
