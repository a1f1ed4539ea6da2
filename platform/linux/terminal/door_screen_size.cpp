/*
 * Chooses the rows and columns to paint from the terminal, the drop file or fixed defaults, and
 * asks the kernel for the terminal's size.
 */
#include "platform/linux/terminal/door_screen_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/cells.h"

namespace dg {

ScreenSize door_screen_size(std::optional<ScreenSize> terminal, std::optional<int> drop_file_rows) {
  if (terminal && terminal->rows > 0 && terminal->columns > 0) return *terminal;
  if (drop_file_rows && *drop_file_rows > 0) return ScreenSize{*drop_file_rows, kScreenColumns};
  return ScreenSize{kScreenRows, kScreenColumns};
}

std::optional<ScreenSize> standard_terminal_size() {
  for (const int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    winsize size{};
    // Succeeds with 0 x 0 on a terminal without a set size.
    if (ioctl(fd, TIOCGWINSZ, &size) == 0) return ScreenSize{size.ws_row, size.ws_col};
  }
  return std::nullopt;
}

}  // namespace dg
