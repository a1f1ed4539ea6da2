#include "platform/linux/last_screen.h"

#include <algorithm>
#include <optional>

#include "platform/linux/cp437_glyphs.h"
#include "platform/linux/terminal_colours.h"

namespace dg {

namespace {

constexpr const char* kResetAndEndRow = "\x1b[0m\r\n";

void append_row(std::string& text, const CellRow& row, bool utf8, bool sixteen_colours) {
  std::optional<TerminalColour> in_force;
  for (const Cell& cell : row) {
    const TerminalColour colour = terminal_colour(cell, sixteen_colours);
    if (colour != in_force) {
      text += sgr_sequence(colour);
      in_force = colour;
    }
    text += displayed_text(cell.ch, utf8);
  }
  // The reset comes before the line end, so that a scroll does not fill the
  // new line with the row's background.
  text += kResetAndEndRow;
}

}  // namespace

std::string last_screen_text(const CellGrid& cells, int rows, bool utf8, bool sixteen_colours) {
  std::string text = "\r";
  const int shown = std::clamp(rows, 0, kScreenRows);
  for (int row = 0; row < shown; ++row) append_row(text, cells[row], utf8, sixteen_colours);
  return text;
}

}  // namespace dg
