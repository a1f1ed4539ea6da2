/*
 * Fills a table of libxlsxwriter function pointers by symbol name and gives it out through
 * library_calls. It compiles to nothing unless DIALGUARD_HAVE_XLSXWRITER is defined.
 */
#include "platform/linux/spreadsheets/xlsx_library.h"

#ifdef DIALGUARD_HAVE_XLSXWRITER

#include "platform/linux/calls/library_calls.h"

namespace dg {

namespace {

// A pointer added to XlsxCalls needs its line here, or it stays unset while the result is still
// true.
bool find_all(const LibrarySymbols& library, XlsxCalls& c) {
  return library.find("workbook_new_opt", c.new_workbook) &&
         library.find("workbook_add_worksheet", c.add_worksheet) &&
         library.find("workbook_add_format", c.add_format) &&
         library.find("format_set_num_format", c.set_num_format) &&
         library.find("worksheet_write_string", c.write_string) &&
         library.find("worksheet_set_column", c.set_column) &&
         library.find("worksheet_freeze_panes", c.freeze_panes) && library.find("workbook_close", c.close);
}

}  // namespace

const XlsxCalls* xlsx_calls(const char* library) { return library_calls(library, find_all); }

}  // namespace dg

#endif  // DIALGUARD_HAVE_XLSXWRITER
