#include "platform/linux/terminal/terminal_colours.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

Cell coloured(int foreground, int background, bool blink = false) {
  return Cell{'x', static_cast<std::uint8_t>(foreground), blink, static_cast<std::uint8_t>(background)};
}

TEST(TerminalColours, DosColoursTakeTheAnsiColourOfTheSameLook) {
  // DOS order is black, blue, green, cyan, red, magenta, brown, grey; ANSI
  // is black, red, green, yellow, blue, magenta, cyan, white.
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int dos = 0; dos < 8; ++dos) {
    EXPECT_EQ(ansi_base_colour(dos), expected[dos]) << "DOS " << dos;
    EXPECT_EQ(ansi_base_colour(dos + 8), expected[dos]) << "DOS " << dos + 8;
  }
}

TEST(TerminalColours, BrightForegroundsAreDirectWithSixteenColours) {
  EXPECT_EQ(terminal_colour(coloured(14, 1), true), (TerminalColour{11, false, 4, false}));  // yellow on blue
  EXPECT_EQ(terminal_colour(coloured(9, 0), true), (TerminalColour{12, false, 0, false}));   // light blue
  EXPECT_EQ(terminal_colour(coloured(7, 4), true), (TerminalColour{7, false, 1, false}));    // grey on red
}

TEST(TerminalColours, BrightForegroundsAreBoldWithEightColours) {
  EXPECT_EQ(terminal_colour(coloured(14, 1), false), (TerminalColour{3, true, 4, false}));
  EXPECT_EQ(terminal_colour(coloured(8, 0), false), (TerminalColour{0, true, 0, false}));  // dark grey
  EXPECT_EQ(terminal_colour(coloured(3, 0), false), (TerminalColour{6, false, 0, false}));
}

TEST(TerminalColours, BlinkIsKept) {
  EXPECT_EQ(terminal_colour(coloured(15, 4, true), true), (TerminalColour{15, false, 1, true}));
}

}  // namespace
}  // namespace dg
