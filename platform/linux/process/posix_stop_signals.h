#pragma once
// The break key and the termination signals on Linux, and the last words
// of a crash.
//
// SIGINT (Ctrl-C; the terminal stays in cbreak mode so the key is a signal,
// never a key) only marks the break. SIGHUP and SIGTERM record the signal;
// the core ends the run cleanly at its next safe point. With the options
// below, the same kind of stop a second time ends the process at once, and
// a crash signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT) puts
// the terminal modes saved at start back, leaves the alternate screen,
// shows the cursor, and then dies of the signal as it would have.
#include "platform/stop_signals.h"

namespace dg {

struct StopSignalOptions {
  // A second Ctrl-C after the first, or a second SIGHUP or SIGTERM after
  // either, kills the process with that signal: the user means it. For the
  // command line, whose next record boundary may be long in coming.
  bool second_signal_ends_at_once = false;
  // For a program that owns the terminal: a crash puts it back first. Off
  // where standard output may be data (the command line), which the
  // restoring sequence would spoil.
  bool restore_terminal_on_crash = true;
};

// Has a write past the file-size limit (RLIMIT_FSIZE) fail with EFBIG
// (error 61, which the writer cuts back and reports) instead of killing the
// process with SIGXFSZ part-way through a record. Called once at start;
// cannot fail.
void ignore_file_size_signal();

class PosixStopSignals final : public StopSignals {
 public:
  // Saves the terminal modes of standard input (when the terminal is to be
  // restored on a crash) and installs the handlers. Construct it before
  // curses starts: curses then leaves SIGINT and SIGTERM to these handlers.
  // One instance at a time; the destructor puts the previous handlers back.
  // Installing cannot fail for these signals.
  explicit PosixStopSignals(StopSignalOptions options = {});
  ~PosixStopSignals() override;
  PosixStopSignals(const PosixStopSignals&) = delete;
  PosixStopSignals& operator=(const PosixStopSignals&) = delete;

  // The process takes a BBS caller's line over after starting as the
  // command line (the door): from now on a second signal only marks, as the
  // first does, and a crash puts the terminal modes of this moment back and
  // sends the caller only a colour reset (ESC[0m), never the console's
  // restoring sequence; SIGQUIT is ignored from then on.
  void own_caller_line();

  bool break_marked() override;
  int termination_requested() override;
  bool any_request() override;

 private:
  void install_crash_handlers();
  bool crash_handlers_installed_ = false;
};

}  // namespace dg
