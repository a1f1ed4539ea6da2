#include "platform/linux/process/posix_stop_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace dg {
namespace {

TEST(PosixStopSignals, CtrlCOnlyMarksTheBreak) {
  PosixStopSignals signals;
  EXPECT_FALSE(signals.break_marked());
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

// Runs a child that installs the handlers with options and raises each of
// signals in turn, then exits 0; gives what it wrote and how it ended.
std::pair<std::string, int> signalled_child(const std::vector<int>& signals, StopSignalOptions options = {}) {
  int pipe_ends[2];
  EXPECT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    PosixStopSignals stops(options);
    for (int signal_number : signals) std::raise(signal_number);
    _exit(0);
  }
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
    auto [written, status] = signalled_child({signal_number});
    EXPECT_TRUE(WIFSIGNALED(status)) << signal_number;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal_number);
    }
    EXPECT_NE(written.find("\x1b[?1049l"), std::string::npos) << "leaves the alternate screen";
    EXPECT_NE(written.find("\x1b[?25h"), std::string::npos) << "shows the cursor";
  }
}

// Where standard output is data, a crash is left to whatever handles it
// without us (the default action; a sanitizer's report in a sanitizer
// build), writing nothing to standard output.
TEST(PosixStopSignals, ACrashWithoutTheTerminalToRestoreWritesNothing) {
  auto [written, status] = signalled_child({SIGSEGV}, {.restore_terminal_on_crash = false});
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(written, "");
}

struct SecondSignalCase {
  const char* name;
  std::vector<int> signals;
  bool ends_at_once;
  int status;  // the signal the child dies of, or 0 for a normal exit
};

class SecondSignal : public ::testing::TestWithParam<SecondSignalCase> {};

TEST_P(SecondSignal, EndsTheProcessOnlyWithTheOptionAndOnlyForTheSameKind) {
  const SecondSignalCase& c = GetParam();
  auto [written, status] = signalled_child(
      c.signals, {.second_signal_ends_at_once = c.ends_at_once, .restore_terminal_on_crash = false});
  if (c.status == 0) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.status);
  }
}

INSTANTIATE_TEST_SUITE_P(
    PosixStopSignals, SecondSignal,
    ::testing::Values(
        // The full screen: every stop only marks, however often it comes.
        SecondSignalCase{"CtrlCTwiceWithoutTheOptionOnlyMarks", {SIGINT, SIGINT}, false, 0},
        SecondSignalCase{"TerminateTwiceWithoutTheOptionOnlyMarks", {SIGTERM, SIGTERM}, false, 0},
        // The command line: the second of a kind ends it with that signal.
        SecondSignalCase{"CtrlCOnceOnlyMarks", {SIGINT}, true, 0},
        SecondSignalCase{"CtrlCTwiceEndsAtOnce", {SIGINT, SIGINT}, true, SIGINT},
        SecondSignalCase{"HangUpThenTerminateEndsAtOnce", {SIGHUP, SIGTERM}, true, SIGTERM},
        SecondSignalCase{"CtrlCThenTerminateOnlyMarks", {SIGINT, SIGTERM}, true, 0}),
    [](const ::testing::TestParamInfo<SecondSignalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dg
