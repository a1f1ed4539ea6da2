#include "platform/linux/terminal/terminal_type.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/linux/terminal/curses_calls.h"
#include "platform/linux/terminal/terminfo_string.h"

namespace dg {

namespace {

constexpr const char* kNeeded = "; DIALGUARD needs a terminal that can move the cursor (xterm, linux, vt100, ...)";

// Whether terminfo has term, and cup in its entry. The entry is let go
// again: curses loads its own when it starts.
bool addresses_cursor(const char* term, bool& known) {
  int status = 0;
  known = setupterm(term, STDOUT_FILENO, &status) == OK;
  if (!known) return false;
  const bool has_cup = !terminfo_string("cup").empty();
  del_curterm(cur_term);
  return has_cup;
}

}  // namespace

std::optional<std::string> terminal_type_problem(const char* term) {
  if (term == nullptr || *term == '\0') return std::string("dialguard: TERM is not set") + kNeeded;
  if (const std::optional<std::string> missing = curses_library_problem()) return "dialguard: " + *missing;
  bool known = false;
  if (addresses_cursor(term, known)) return std::nullopt;
  const std::string named = "dialguard: the terminal type '" + std::string(term) + "'";
  if (!known) return named + " is not known to terminfo" + kNeeded;
  return named + " cannot move the cursor" + kNeeded;
}

bool terminal_type_is_usable() {
  const std::optional<std::string> problem = terminal_type_problem(std::getenv("TERM"));
  if (!problem) return true;
  std::fprintf(stderr, "%s\n", problem->c_str());
  return false;
}

}  // namespace dg
