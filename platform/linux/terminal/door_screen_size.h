#pragma once
// How big a door caller's screen is. A BBS often runs its doors on a
// pseudo-terminal whose size nobody set, so that size counts only when it
// is a real screen's (at least 80 x 24); else the drop file's screen
// length; else the 80 x 25 of a BBS terminal.
#include <optional>

namespace dg {

struct ScreenSize {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// The size to paint for; terminal_size_problem() then says whether it is
// too small (a drop file's length under 24).
ScreenSize door_screen_size(std::optional<ScreenSize> terminal, std::optional<int> drop_file_rows);

// The size of the terminal on standard output, else standard input;
// nothing when neither is a terminal.
std::optional<ScreenSize> standard_terminal_size();

}  // namespace dg
