#pragma once
// The start-up check of the terminal's size: the screens are 80 columns
// wide and use 24 rows (row 25 is shown when the terminal has it).
#include <optional>
#include <string>

namespace dg {

inline constexpr int kNeededRows = 24;
inline constexpr int kNeededColumns = 80;

// The one-line complaint for a terminal of rows x columns, or nothing when
// it is large enough.
std::optional<std::string> terminal_size_problem(int rows, int columns);

// Checks the terminal on standard output (TIOCGWINSZ), before curses
// starts. When it is too small, or standard input or output is not a
// terminal,
// writes a one-line message naming the size needed on standard error and
// returns false; main then exits with status 1 before drawing anything.
bool terminal_is_large_enough();

}  // namespace dg
