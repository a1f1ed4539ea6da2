// Outside text quoted back in a message: what a terminal is sent (the
// screen's glyphs, or '?') and what a pipe gets (\x escapes) for every
// byte that could drive a terminal, and text that stays as it is.
#include "interchange/echoed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace dg {
namespace {

TEST(EchoedText, EachByteThatCouldDriveATerminalIsShownInTheStreamsForm) {
  const struct {
    const char* what;
    std::string text;
    std::string glyphs;   // a UTF-8 terminal
    std::string ascii;    // any other terminal
    std::string escaped;  // a pipe or a file
  } cases[] = {
      {"plain text", "-Ann- Quill.csv", "-Ann- Quill.csv", "-Ann- Quill.csv", "-Ann- Quill.csv"},
      {"tabs and line feeds stay", "a\tb\n", "a\tb\n", "a\tb\n", "a\tb\n"},
      {"a backslash stays", "C:\\x1b", "C:\\x1b", "C:\\x1b", "C:\\x1b"},
      {"a window title sequence", "-\x1b]0;T\x07", "-\u2190]0;T\u2022", "-?]0;T?", "-\\x1b]0;T\\x07"},
      {"a carriage return", "ok\rno", "ok\u266Ano", "ok?no", "ok\\x0dno"},
      {"DEL", "\x7f", "\u2302", "?", "\\x7f"},
      {"a raw C1 byte (CSI)",
       "\x9b"
       "2J",
       "\u00A2"
       "2J",
       "?2J",
       "\\x9b"
       "2J"},
      {"a C1 control written in UTF-8", "\xc2\x9b", "\u252C\u00A2", "??", "\\xc2\\x9b"},
      {"a UTF-8 letter", "Zo\u00EB", "Zo\u00EB", "Zo?", "Zo\u00EB"},
      {"a glyph a record was shown in", "\u2588\u2190", "\u2588\u2190", "??", "\u2588\u2190"},
      {"a character beyond the BMP", "\U0001F600", "\U0001F600", "?", "\U0001F600"},
      {"a lone lead byte",
       "\xc3"
       "x",
       "\u251C"
       "x",
       "?x",
       "\\xc3"
       "x"},
      {"a character cut short", "\xe2\x80", "\u0393\u00C7", "??", "\\xe2\\x80"},
      {"an overlong form", "\xc0\xaf", "\u2514\u00BB", "??", "\\xc0\\xaf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(echoed(c.text, OutputForm::kTerminalGlyphs), c.glyphs) << c.what;
    EXPECT_EQ(echoed(c.text, OutputForm::kTerminalAscii), c.ascii) << c.what;
    EXPECT_EQ(echoed(c.text, OutputForm::kUtf8), c.escaped) << c.what;
    EXPECT_EQ(echoed(c.text, OutputForm::kBytes), c.escaped) << c.what;  // the same whatever the encoding
  }
}

// No control character, whether a byte or a UTF-8 sequence, in any form:
// every text of one or two bytes.
TEST(EchoedText, NoTextOfOneOrTwoBytesGetsAControlThrough) {
  const auto holds_a_control = [](const std::string& shown) {
    for (std::size_t at = 0; at < shown.size();) {
      const auto byte = static_cast<unsigned char>(shown[at]);
      if (byte < 0x80) {
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) return true;
        ++at;
        continue;
      }
      const std::optional<char32_t> c = decode_utf8(shown, at);
      if (!c || *c < 0xA0) return true;  // not UTF-8, or a C1 control
    }
    return false;
  };
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      std::string text(1, static_cast<char>(first));
      if (second >= 0) text += static_cast<char>(second);
      for (OutputForm form : {OutputForm::kTerminalGlyphs, OutputForm::kTerminalAscii, OutputForm::kUtf8}) {
        ASSERT_FALSE(holds_a_control(echoed(text, form))) << first << " " << second;
      }
    }
  }
}

TEST(EchoedText, OnlyPrintableAsciiTabsAndLineFeedsNeedNoForm) {
  EXPECT_TRUE(echoes_as_is("dialguard: x.csv: line 2\tok\n"));
  EXPECT_FALSE(echoes_as_is("Zo\u00EB"));
  EXPECT_FALSE(echoes_as_is("a\rb"));
  EXPECT_FALSE(echoes_as_is(std::string("\0", 1)));
}

TEST(EchoedText, AWriterHoldsBackOnlyACharacterTheTextCutsShort) {
  const struct {
    std::string text;
    std::size_t held;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"Zo\xc3", 1},        // the lead of a 2-byte character
      {"\xe2\x82", 2},      // 2 of 3
      {"\xf0\x9f\x98", 3},  // 3 of 4
      {"\xe2\x82\xac", 0},  // whole
      {"\x80", 0},          // a continuation byte alone: nothing to wait for
      {"\xc3\xab\xab", 0},  // a stray continuation after a whole character
      {"\xff", 0},          // no character begins so
  };
  for (const auto& c : cases) EXPECT_EQ(unfinished_character(c.text), c.held) << c.text;
}

}  // namespace
}  // namespace dg
