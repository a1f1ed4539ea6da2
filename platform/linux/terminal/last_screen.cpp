#include "platform/linux/terminal/last_screen.h"

#include <algorithm>
#include <optional>

#include "platform/linux/terminal/cp437_glyphs.h"
#include "platform/linux/terminal/terminal_colours.h"

namespace dg {

namespace {

constexpr const char* kEndRow = "\r\n";

// Everything that sets the cell's look, starting from a reset: the colours
// where the screen had them, else the bold and reverse it was painted with.
// Without a reset nothing could undo a look at the row's end: plain text.
std::string look_of(const Cell& cell, const TextAttributes& attributes) {
  if (attributes.reset.empty()) return {};
  std::string look = attributes.reset;
  if (attributes.palette != 0) {
    const TerminalColour colour = terminal_colour(cell, attributes.palette >= 16);
    if (colour.bold) look += attributes.bold;
    if (colour.blink) look += attributes.blink;
    look += attributes.foreground[static_cast<std::size_t>(colour.foreground)];
    look += attributes.background[static_cast<std::size_t>(colour.background)];
  } else {
    if (cell.foreground >= 8) look += attributes.bold;
    if (cell.background != 0) look += attributes.reverse;
    if (cell.blink) look += attributes.blink;
  }
  return look;
}

void append_row(std::string& text, const CellRow& row, bool utf8, const TextAttributes& attributes) {
  std::optional<std::string> in_force;
  for (const Cell& cell : row) {
    std::string look = look_of(cell, attributes);
    if (look != in_force) {
      text += look;
      in_force = std::move(look);
    }
    text += displayed_text(cell.ch, utf8);
  }
  // The reset comes before the line end, so that a scroll does not fill the
  // new line with the row's background.
  text += attributes.reset;
  text += kEndRow;
}

}  // namespace

std::string last_screen_text(const CellGrid& cells, int rows, bool utf8, const TextAttributes& attributes) {
  std::string text = "\r";
  const int shown = std::clamp(rows, 0, kScreenRows);
  for (int row = 0; row < shown; ++row) append_row(text, cells[row], utf8, attributes);
  return text;
}

}  // namespace dg
