#include "platform/linux/terminal/terminal_colours.h"

#include <array>

namespace dg {

namespace {
// Indexed by DOS colour 0-7: black, blue, green, cyan, red, magenta, brown,
// light grey.
constexpr std::array<int, 8> kAnsiForDos = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBright = 8;
}  // namespace

int ansi_base_colour(int dos_colour) { return kAnsiForDos[static_cast<std::size_t>(dos_colour % 8)]; }

TerminalColour terminal_colour(const Cell& cell, bool sixteen_colours) {
  TerminalColour colour;
  const bool bright = cell.foreground >= kBright;
  colour.foreground = ansi_base_colour(cell.foreground) + (bright && sixteen_colours ? kBright : 0);
  colour.bold = bright && !sixteen_colours;
  colour.background = ansi_base_colour(cell.background);
  colour.blink = cell.blink;
  return colour;
}

}  // namespace dg
