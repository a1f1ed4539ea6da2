#include "app/command_line_main.h"

#include <signal.h>

#include <iostream>

#include "cli/command_line.h"
#include "platform/linux/posix_file_system.h"

namespace dg {

namespace {

volatile sig_atomic_t break_signal = 0;
volatile sig_atomic_t termination_signal = 0;

constexpr int kStopSignals[] = {SIGINT, SIGHUP, SIGTERM};

void mark_stop(int signal_number) {
  volatile sig_atomic_t& mark = signal_number == SIGINT ? break_signal : termination_signal;
  if (mark != 0) {
    // Asked twice: the sysop means it.
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    return;
  }
  mark = signal_number;
}

class CommandLineStopSignals final : public StopSignals {
 public:
  CommandLineStopSignals() {
    struct sigaction action {};
    action.sa_handler = mark_stop;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &action, &previous_[i]);
  }
  ~CommandLineStopSignals() override {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &previous_[i], nullptr);
  }
  CommandLineStopSignals(const CommandLineStopSignals&) = delete;
  CommandLineStopSignals& operator=(const CommandLineStopSignals&) = delete;

  bool break_marked() override { return break_signal != 0; }
  int termination_requested() override { return termination_signal; }

 private:
  struct sigaction previous_[std::size(kStopSignals)];
};

}  // namespace

int run_linux_command_line(int argc, char** argv) {
  PosixFileSystem files;
  CommandLineStopSignals stop_signals;
  CliEnvironment environment{files, std::cout, std::cerr};
  environment.stop_signals = &stop_signals;
  return run_command_line(argc, argv, environment);
}

}  // namespace dg
