#pragma once
// How big a door caller's screen is: the pseudo-terminal's size when it has
// one (a BBS that knows the caller's screen sets it); a BBS that runs its
// doors on a pseudo-terminal whose size nobody set leaves it 0 x 0, and
// then the drop file's screen length counts; else the 80 x 25 of a BBS
// terminal.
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
