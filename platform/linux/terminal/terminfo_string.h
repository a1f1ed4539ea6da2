#pragma once
// A string capability of the terminal whose terminfo entry is loaded (by
// setupterm or curses).
#include <string>

namespace dg {

// The capability's value as terminfo holds it (delays such as "$<2>"
// included), or "" when the entry lacks it.
std::string terminfo_string(const char* name);

// Sends the running curses terminal an absolute cursor move (cup) to row
// and column, 0-based, and tells curses the cursor is there. Nothing when
// the entry has no cup. Call between refreshes (curses' output flushed).
void send_cursor_address(int row, int column);

}  // namespace dg
