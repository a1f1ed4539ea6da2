#include "platform/linux/terminal_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace dg {

std::optional<std::string> terminal_size_problem(int rows, int columns) {
  if (rows >= kNeededRows && columns >= kNeededColumns) return std::nullopt;
  return "dialguard: the terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
         "; it needs at least 80 columns and 24 rows";
}

bool terminal_is_large_enough() {
  winsize size{};
  std::optional<std::string> problem;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
    problem = "dialguard: standard output is not a terminal; it needs a terminal of at least 80 columns and 24 rows";
  } else {
    problem = terminal_size_problem(size.ws_row, size.ws_col);
  }
  if (!problem) return true;
  std::fprintf(stderr, "%s\n", problem->c_str());
  return false;
}

}  // namespace dg
