#include "platform/linux/last_screen.h"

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

const std::string kBlanks76(76, ' ');
const std::string kBlanks80(80, ' ');

TEST(LastScreen, WritesEachRowInItsColoursEndedByAResetAndALineEnd) {
  const std::string expected = "\r"
                               "\x1b[0;93;41mHi"
                               "\x1b[0;5;97;40m\u2190\u2588"
                               "\x1b[0;37;40m" + kBlanks76 + "\x1b[0m\r\n"
                               "\x1b[0;37;40m" + kBlanks80 + "\x1b[0m\r\n";
  EXPECT_EQ(last_screen_text(small_grid(), 2, true, true), expected);
}

TEST(LastScreen, EightColourTerminalsGetBoldAndNoByteIsSentRaw) {
  const std::string expected = "\r"
                               "\x1b[0;1;33;41mHi"
                               "\x1b[0;1;5;37;40m??"
                               "\x1b[0;37;40m" + kBlanks76 + "\x1b[0m\r\n";
  EXPECT_EQ(last_screen_text(small_grid(), 1, false, false), expected);
}

TEST(LastScreen, WritesAsManyRowsAsAsked) {
  const std::string text = last_screen_text(CellGrid{}, 24, true, true);
  std::size_t line_ends = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++line_ends;
  EXPECT_EQ(line_ends, 24u);
  EXPECT_EQ(text.substr(text.size() - 6), "\x1b[0m\r\n");
}

}  // namespace
}  // namespace dg
