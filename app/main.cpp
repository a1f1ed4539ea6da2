// Wires the Linux platform into the shell and runs it.
#include <cstdio>
#include <stdexcept>

#include "app/command_line_main.h"
#include "app/full_screen_run.h"
#include "platform/linux/process/posix_host.h"
#include "platform/linux/process/posix_stop_signals.h"
#include "platform/linux/process/processor_features.h"
#include "platform/linux/terminal/ncurses_terminal.h"
#include "platform/linux/terminal/terminal_size.h"
#include "platform/linux/terminal/terminal_type.h"
#include "platform/program_exit.h"
#include "store/list/plain_scan.h"

namespace dg {
namespace {

int run_at_the_console(StopSignals& signals) {
  NcursesTerminal terminal;
  PosixHost host;
  // Every way out leaves the last screen in view above the shell's prompt.
  return run_full_screen(FullScreenWiring{terminal, signals, host});
}

}  // namespace
}  // namespace dg

int main(int argc, char** argv) {
  dg::ignore_file_size_signal();
  dg::choose_classifier_for(dg::processor_features());
  if (argc > 1) return dg::run_linux_command_line(argc, argv);
  // The handlers go in before curses starts, so curses leaves Ctrl-C to them.
  dg::PosixStopSignals signals;
  if (!dg::terminal_type_is_usable() || !dg::terminal_is_large_enough()) return dg::exit_status::kUnhandledError;
  try {
    return dg::run_at_the_console(signals);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "dialguard: %s\n", error.what());
    return dg::exit_status::kUnhandledError;
  }
}
