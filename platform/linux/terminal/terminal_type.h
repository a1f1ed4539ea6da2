#pragma once
// The start-up check of the terminal's type: the screens need a terminal
// that can put the cursor anywhere (terminfo's cup). A dumb terminal, a
// printing one or a type terminfo does not know would show a blank or
// garbled screen, so the program refuses it before curses starts.
#include <optional>
#include <string>

namespace dg {

// The one-line complaint for the terminal type term (as TERM names it;
// nullptr when TERM is unset), or nothing when it can address the cursor;
// also the complaint when the ncurses library cannot be loaded.
std::optional<std::string> terminal_type_problem(const char* term);

// Checks $TERM. When the program cannot draw on it, writes the complaint on
// standard error and returns false; main then exits with status 1 before
// drawing anything.
bool terminal_type_is_usable();

}  // namespace dg
