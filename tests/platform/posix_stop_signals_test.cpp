/*
 * Raises real signals and checks what PosixStopSignals makes of them. Interrupt, hang-up and
 * terminate are raised in the test process itself, and the object's two queries are read back. A
 * crash signal ends its process, so crash_child raises it in a forked child and returns the
 * child's output and wait status for checking.
 */
#include "platform/linux/posix_stop_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace dg {
namespace {

TEST(PosixStopSignals, CtrlCOnlyMarksTheBreak) {
  PosixStopSignals signals;
  EXPECT_FALSE(signals.break_marked());
  // raise returns only after the handler has run, so the mark can be checked without waiting.
  std::raise(SIGINT);
  EXPECT_TRUE(signals.break_marked());
  EXPECT_EQ(signals.termination_requested(), 0);
}

TEST(PosixStopSignals, HangUpAndTerminateAreRecordedByNumber) {
  {
    PosixStopSignals signals;
    std::raise(SIGHUP);
    EXPECT_EQ(signals.termination_requested(), SIGHUP);
    EXPECT_FALSE(signals.break_marked());
  }
  PosixStopSignals signals;
  EXPECT_EQ(signals.termination_requested(), 0);  // a new run starts clean
  std::raise(SIGTERM);
  EXPECT_EQ(signals.termination_requested(), SIGTERM);
}

// Runs a child that installs the handlers and dies of signal_number; gives
// what it wrote and how it ended.
std::pair<std::string, int> crash_child(int signal_number) {
  int pipe_ends[2];
  EXPECT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    PosixStopSignals signals;
    std::raise(signal_number);
    _exit(0);  // not reached: the signal's default action ends the child
  }
  // read reports the end only once no write end is open; with this copy left open, the loop below
  // would hang after the child's death.
  close(pipe_ends[1]);
  std::string written;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) written.append(buffer, n);
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {written, status};
}

TEST(PosixStopSignals, ACrashRestoresTheTerminalAndDiesOfTheSignal) {
  for (int signal_number : {SIGSEGV, SIGABRT, SIGBUS}) {
    auto [written, status] = crash_child(signal_number);
    EXPECT_TRUE(WIFSIGNALED(status)) << signal_number;
    // WTERMSIG means something only for a child killed by a signal, not for one that reached
    // _exit(0).
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal_number);
    }
    EXPECT_NE(written.find("\x1b[?1049l"), std::string::npos) << "leaves the alternate screen";
    EXPECT_NE(written.find("\x1b[?25h"), std::string::npos) << "shows the cursor";
  }
}

}  // namespace
}  // namespace dg
