#pragma once
// The full-screen program on a terminal, whichever one paints it: the
// console's (ncurses) or a door caller's (ANSI over standard output).
#include <functional>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/linux/terminal/handed_terminal.h"
#include "platform/stop_signals.h"

namespace dg {

struct FullScreenWiring {
  HandedTerminal& terminal;  // shut down on every way out
  StopSignals& signals;
  Host& host;
  // The ban file when the command line named one; else DIALGUARD_BANS.
  std::optional<std::string> bans_path = {};
  // Where an unexpected failure is told, after the shutdown; none:
  // standard error ("dialguard: " and the failure).
  std::function<void(const std::string&)> report_failure = {};
};

// Runs the shell and returns the exit status; an unexpected failure is
// reported after the shutdown.
int run_full_screen(const FullScreenWiring& wiring);

}  // namespace dg
