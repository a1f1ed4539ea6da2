#include "platform/linux/terminal/terminfo_string.h"
#include "platform/linux/terminal/curses_calls.h"

#include <cstdint>
#include <cstdio>

namespace dg {

std::string terminfo_string(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
  return value;
}

void send_cursor_address(int row, int column) {
  const std::string cup = terminfo_string("cup");
  if (cup.empty()) return;
  // Straight to the terminal: curses has flushed its own output at the
  // end of the refresh before.
  if (const char* move = tiparm(cup.c_str(), row, column)) {
    std::fputs(move, stdout);
    std::fflush(stdout);
  }
  // An old place of -1 sends nothing; curses only takes the new one.
  mvcur(-1, -1, row, column);
}

}  // namespace dg
