#pragma once
// The full-screen program on a terminal, whichever one paints it: the
// console's (ncurses) or a door caller's (ANSI over standard output).
#include <functional>
#include <optional>
#include <string>

#include "console/console.h"
#include "platform/host.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"

namespace dg {

struct FullScreenWiring {
  Terminal& terminal;
  StopSignals& signals;
  Host& host;
  // Hand the terminal to a child program and take it back.
  std::function<void()> release;
  std::function<void()> reclaim;
  // Leaves the last screen in view; called once on every way out.
  std::function<void(const Console&)> shutdown;
  // The ban file when the command line named one; else DIALGUARD_BANS.
  std::optional<std::string> bans_path = {};
};

// Runs the shell and returns the exit status; an unexpected failure is
// reported on standard error after the shutdown.
int run_full_screen(const FullScreenWiring& wiring);

}  // namespace dg
