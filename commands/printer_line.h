#pragma once
// The printer line model: characters sent one at a time, a column count
// that lasts for the whole run, and an automatic line end at column 80.
//
// Failures: every operation raises the printer's error (27, 57 or 24) at
// the character that failed; what was sent before it stays sent.
// printer_write ends the run first when the break key has been pressed.
#include <string_view>

#include "console/console.h"
#include "platform/printer.h"

namespace dg {

class PrinterLine {
 public:
  PrinterLine(Printer& printer, Console& console) : printer_(printer), console_(console) {}

  void printer_write(std::string_view text);
  void printer_tab(int column);
  void printer_line_end();
  // Ends the print job of a listing; nothing is sent to the paper.
  void end_listing();

  int column() const { return column_; }

 private:
  void send(char character);

  Printer& printer_;
  Console& console_;
  int column_ = 0;  // characters sent since the last line end, 0 to 79
};

}  // namespace dg
