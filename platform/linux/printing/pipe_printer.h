#pragma once
// A printer that is a command: each listing's bytes are piped to one run
// of the command line (through /bin/sh -c), line by line as each printed
// line ends; the listing's end closes the pipe and waits for the command.
// The command runs in a process group of its own, so the break key does
// not reach it, with its output and error output thrown away.
//
// Failures: 57 when the command cannot be started, breaks the pipe (the
// run is over then; the next character starts a new one), cannot run
// (status 126, 127), fails or is killed; 24 when it takes no bytes, or
// does not end once its input has ended, within the time-out (a stop
// request ends that wait at once). A run given up is ended: SIGTERM to its
// process group, SIGKILL a second later.
#include <sys/types.h>
#include <chrono>
#include <string>

#include "platform/linux/calls/owned_descriptor.h"
#include "platform/linux/printing/printer_wait.h"
#include "platform/printer.h"

namespace dg {

class PipePrinter final : public Printer {
 public:
  // A stop request (stops may be null) ends every wait for the command.
  PipePrinter(std::string command_line, std::chrono::milliseconds timeout, StopSignals* stops = nullptr);
  // A run still open, or whose command outlived its wait, is given up:
  // the command's process group is stopped (SIGTERM, SIGKILL after a
  // second), whatever it started included.
  ~PipePrinter() override;

  void send(std::uint8_t character) override;
  void end_job() override;

 private:
  void forget_unfinished_run();
  void stop_command() noexcept;
  void start_command();
  void write_held();
  void close_pipe();
  // The command's exit, waited for up to the time-out: 0 when it
  // succeeded, else the error number.
  int wait_for_command();
  // Ends the run after the pipe failed with errno_value, and raises.
  [[noreturn]] void give_up_run(int errno_value);
  // The destination as DIALGUARD_PRINTER names it, for messages.
  std::string destination() const { return "|" + command_line_; }

  std::string command_line_;
  std::chrono::milliseconds timeout_;
  StopSignals* stops_;
  OwnedDescriptor pipe_fd_;  // the end we write to
  pid_t command_ = -1;       // the run in progress, or one waited for
  std::string held_;
};

}  // namespace dg
