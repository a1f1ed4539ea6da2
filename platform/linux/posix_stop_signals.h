#pragma once
// The break key and the termination signals on Linux, and the last words
// of a crash.
//
// SIGINT (Ctrl-C; the terminal stays in cbreak mode so the key is a signal,
// never a key) only marks the break. SIGHUP and SIGTERM record the signal;
// the core ends the run cleanly at its next safe point. A crash signal
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT) puts the terminal
// modes saved at start back, leaves the alternate screen, shows the cursor,
// and then dies of the signal as it would have.
#include "platform/stop_signals.h"

namespace dg {

class PosixStopSignals final : public StopSignals {
 public:
  // Saves the terminal modes of standard input and installs the handlers.
  // Construct it before curses starts: curses then leaves SIGINT and SIGTERM
  // to these handlers. One instance at a time; the destructor puts the
  // previous handlers back. Installing cannot fail for these signals.
  PosixStopSignals();
  ~PosixStopSignals() override;
  PosixStopSignals(const PosixStopSignals&) = delete;
  PosixStopSignals& operator=(const PosixStopSignals&) = delete;

  bool break_marked() override;
  int termination_requested() override;
  bool any_request() override;
};

}  // namespace dg
