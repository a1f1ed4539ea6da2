#include "platform/linux/terminal/last_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace dg {
namespace {

// A grid whose first row reads "Hi" in yellow on red, an escape byte and a
// full block in blinking white on black, the rest grey on black blanks.
CellGrid small_grid() {
  CellGrid cells{};
  cells[0][0] = Cell{'H', 14, false, 4};
  cells[0][1] = Cell{'i', 14, false, 4};
  cells[0][2] = Cell{0x1B, 15, true, 0};
  cells[0][3] = Cell{0xDB, 15, true, 0};
  return cells;
}

// A terminal whose sequences are readable marks: {0} reset, {B} bold, {K}
// blink, {R} reverse, {fN} and {bN} the ANSI foreground and background N.
TextAttributes marked_terminal(int palette) {
  TextAttributes attributes;
  attributes.palette = palette;
  attributes.reset = "{0}";
  attributes.bold = "{B}";
  attributes.blink = "{K}";
  attributes.reverse = "{R}";
  for (int colour = 0; colour < palette; ++colour)
    attributes.foreground[colour] = "{f" + std::to_string(colour) + "}";
  for (int colour = 0; palette != 0 && colour < 8; ++colour) {
    attributes.background[colour] = "{b" + std::to_string(colour) + "}";
  }
  return attributes;
}

const std::string kBlanks76(76, ' ');
const std::string kBlanks80(80, ' ');

TEST(LastScreen, WritesEachRowInItsColoursEndedByAResetAndALineEnd) {
  const std::string expected =
      "\r"
      "{0}{f11}{b1}Hi"
      "{0}{K}{f15}{b0}\u2190\u2588"
      "{0}{f7}{b0}" +
      kBlanks76 +
      "{0}\r\n"
      "{0}{f7}{b0}" +
      kBlanks80 + "{0}\r\n";
  EXPECT_EQ(last_screen_text(small_grid(), 2, true, marked_terminal(16)), expected);
}

TEST(LastScreen, EightColourTerminalsGetBoldAndNoByteIsSentRaw) {
  const std::string expected =
      "\r"
      "{0}{B}{f3}{b1}Hi"
      "{0}{B}{K}{f7}{b0}??"
      "{0}{f7}{b0}" +
      kBlanks76 + "{0}\r\n";
  EXPECT_EQ(last_screen_text(small_grid(), 1, false, marked_terminal(8)), expected);
}

// As the screen was painted there: bright as bold, a background as reverse.
TEST(LastScreen, ATerminalWithoutColourGetsNoneOnlyBoldReverseAndBlink) {
  const std::string expected =
      "\r"
      "{0}{B}{R}Hi"
      "{0}{B}{K}??"
      "{0}" +
      kBlanks76 + "{0}\r\n";
  EXPECT_EQ(last_screen_text(small_grid(), 1, false, marked_terminal(0)), expected);
}

TEST(LastScreen, ATerminalThatCannotResetGetsPlainText) {
  TextAttributes no_reset = marked_terminal(16);
  no_reset.reset.clear();
  EXPECT_EQ(last_screen_text(small_grid(), 1, false, no_reset), "\rHi??" + kBlanks76 + "\r\n");
}

TEST(LastScreen, WritesAsManyRowsAsAsked) {
  const std::string text = last_screen_text(CellGrid{}, 24, true, marked_terminal(16));
  std::size_t line_ends = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++line_ends;
  EXPECT_EQ(line_ends, 24u);
  EXPECT_EQ(text.substr(text.size() - 5), "{0}\r\n");
}

}  // namespace
}  // namespace dg
