/*
 * Keeps a column count in step with what the printer has accepted, so that texts and tabs can
 * break lines in time. Both send through one counting routine, which ends the line itself when it
 * fills.
 */
#include "commands/printer_line.h"

#include <cstdint>

#include "platform/raised_error.h"

namespace dg {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
}  // namespace

void PrinterLine::send_counted(char character) {
  printer_.send(static_cast<std::uint8_t>(character));
  ++column_;
  if (column_ == kPrinterLineWidth) printer_line_end();
}

void PrinterLine::printer_line_end() {
  printer_.send(static_cast<std::uint8_t>(kCarriageReturn));
  printer_.send(static_cast<std::uint8_t>(kLineFeed));
  // Reset only after both characters have gone, so a failed send leaves the count as it was.
  column_ = 0;
}

void PrinterLine::printer_write(std::string_view text) {
  console_.honour_stop_requests();
  if (text.empty()) return;
  // At column 70, ten characters still fit and fill the line; eleven start a new one.
  if (static_cast<std::size_t>(column_) + text.size() > kPrinterLineWidth) printer_line_end();
  for (char character : text) send_counted(character);
}

void PrinterLine::printer_tab(int column) {
  if (column < 1 || column > kPrinterLineWidth) throw RaisedError(error_number::kIllegalFunctionCall);
  // Columns are numbered from 1 but counted from 0: a tab to 12 stops once 11 characters stand on
  // the line.
  const int target = column - 1;
  if (column_ > target) printer_line_end();
  while (column_ < target) send_counted(' ');
}

void PrinterLine::end_listing() { printer_.end_job(); }

}  // namespace dg
