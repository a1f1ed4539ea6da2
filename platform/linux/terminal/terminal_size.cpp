#include "platform/linux/terminal/terminal_size.h"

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
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || !isatty(STDIN_FILENO)) {
    // Keys come from the terminal as well: a file or pipe on standard input
    // would end every key wait at once.
    problem = "dialguard: needs a terminal of at least 80 columns and 24 rows on its standard input and output";
  } else {
    problem = terminal_size_problem(size.ws_row, size.ws_col);
  }
  if (!problem) return true;
  std::fprintf(stderr, "%s\n", problem->c_str());
  return false;
}

}  // namespace dg
