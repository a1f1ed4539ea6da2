#pragma once
// Messages that reach a terminal hold text from outside the program (an
// argument, a file name, a --columns name, a pattern): no byte of it may
// drive the terminal. The filter passes printable text, line ends and
// TABs; a control byte becomes its glyph of the screen's code page (ESC
// shows as a left arrow, as on the full screen), a C1 control or a byte
// that is no UTF-8 a '?'; a terminal that is not UTF-8 gets '?' for
// everything past ASCII.
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace dg {

std::string terminal_safe_text(std::string_view text, bool utf8);

// A stream buffer that passes whole lines (and what is left at a flush)
// through terminal_safe_text to out. utf8 is asked at the first line that
// needs it.
class TerminalTextBuffer final : public std::streambuf {
 public:
  TerminalTextBuffer(std::streambuf& out, bool (*utf8)());
  ~TerminalTextBuffer() override;

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int sync() override;

 private:
  void pass_lines(bool all);

  std::streambuf& out_;
  bool (*utf8_)();
  std::string pending_;
};

}  // namespace dg
