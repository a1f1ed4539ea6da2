// Outside text in a message on a terminal: nothing of it drives the
// terminal, and printable text (UTF-8 letters, the screen's glyphs a
// record was shown in) passes as it is.
#include "interchange/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace dg {
namespace {

TEST(TerminalText, NoByteOfOutsideTextDrivesTheTerminal) {
  struct Case {
    const char* name;
    std::string text;
    std::string on_utf8;
    std::string on_ascii;
  };
  const Case cases[] = {
      {"plain", "unknown option '-x'\n", "unknown option '-x'\n", "unknown option '-x'\n"},
      {"a title-setting sequence", "'-\x1b]0;owned\x07'", "'-\xe2\x86\x90]0;owned\xe2\x80\xa2'", "'-?]0;owned?'"},
      {"letters and glyphs pass", "Jos\xc3\xa9 \xe2\x96\x88", "Jos\xc3\xa9 \xe2\x96\x88", "Jos?? ???"},
      {"a C1 control (CSI) in UTF-8",
       "a\xc2\x9b"
       "31mb",
       "a?31mb", "a??31mb"},
      {"a byte that is no UTF-8",
       "a\x9b"
       "31m",
       "a?31m", "a?31m"},
      {"DEL and a CR", "a\x7f\rb",
       "a\xe2\x8c\x82\xe2\x99\xaa"
       "b",
       "a??b"},
      {"a TAB and line ends stay", "a\tb\nc\n", "a\tb\nc\n", "a\tb\nc\n"},
      {"a sequence cut short", "\xe2\x96", "??", "??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(terminal_safe_text(c.text, true), c.on_utf8);
    EXPECT_EQ(terminal_safe_text(c.text, false), c.on_ascii);
  }
}

TEST(TerminalText, TheStreamPassesWholeLinesSoNoSequenceIsSplit) {
  std::stringbuf out;
  {
    TerminalTextBuffer buffer(out, [] { return true; });
    std::ostream err(&buffer);
    err << "dialguard: '"
        << "\xc3";
    EXPECT_EQ(out.str(), "");
    err << "\xa9\x1b'\n"
        << "left at the end";
  }
  EXPECT_EQ(out.str(), "dialguard: '\xc3\xa9\xe2\x86\x90'\nleft at the end");
}

}  // namespace
}  // namespace dg
