#pragma once
// The printer line model: characters sent one at a time, a column count
// that lasts for the whole run, and an automatic line end at column 80.
//
// Failures: every operation raises the printer's error (27, 57 or 24) at
// the character that failed; what was sent before it stays sent and a
// character that failed is not counted. printer_write ends the run first
// (ProgramExit) when the break key has been pressed. printer_tab raises 5
// for a column outside 1 to 80.
#include <string_view>

#include "console/console.h"
#include "platform/printer.h"

namespace dg {

inline constexpr int kPrinterLineWidth = 80;

class PrinterLine {
 public:
  PrinterLine(Printer& printer, Console& console) : printer_(printer), console_(console) {}

  // Sends the text, after a line end when it would not fit the rest of the
  // line (so a text longer than 80 is preceded by an empty line).
  void printer_write(std::string_view text);
  // Sends blanks up to column n (1 to 80), after a line end when the
  // printer stands right of it.
  void printer_tab(int column);
  // Sends CR LF; the column is 0 once both have gone.
  void printer_line_end();
  // Ends the print job of a listing (nothing is sent to the paper); the
  // column is kept. Raises like the printer's end_job.
  void end_listing();

  // Characters sent since the last line end.
  int column() const { return column_; }

 private:
  void send_counted(char character);

  Printer& printer_;
  Console& console_;
  int column_ = 0;  // 0 to 79; 80 only while the automatic line end fails
};

}  // namespace dg
