#pragma once
// The last screen of a run, put back on the terminal's normal screen after
// curses has ended, so that what the program last showed (the goodbye
// screen, or the screen a break left) stays above the shell's prompt.
#include <string>

#include "platform/cells.h"
#include "platform/linux/terminal/text_attributes.h"

namespace dg {

// The bytes that write rows 1 to rows of cells from the start of the
// current line: every cell through the glyph rule (never a control byte),
// its colours in the terminal's own sequences (none on a terminal without
// colour: bold and reverse as the screen was painted), each row ended by a
// reset and CR LF, so the shell's prompt comes on the line below the last
// row in its own colours.
std::string last_screen_text(const CellGrid& cells, int rows, bool utf8, const TextAttributes& attributes);

}  // namespace dg
