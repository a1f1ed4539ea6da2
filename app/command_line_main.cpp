#include "app/command_line_main.h"

#include <iostream>

#include "cli/command_line.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/posix_stop_signals.h"

namespace dg {

int run_linux_command_line(int argc, char** argv) {
  PosixFileSystem files;
  // Standard output is data here: a crash must not write terminal codes to it.
  PosixStopSignals stop_signals({.second_signal_ends_at_once = true, .restore_terminal_on_crash = false});
  CliEnvironment environment{files, std::cout, std::cerr};
  environment.stop_signals = &stop_signals;
  return run_command_line(argc, argv, environment);
}

}  // namespace dg
