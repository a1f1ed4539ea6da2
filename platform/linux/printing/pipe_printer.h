#pragma once
// A printer that is a command: each listing's bytes are piped to one run
// of the command line (through /bin/sh -c), line by line as each printed
// line ends; the listing's end closes the pipe and waits for the command.
// The command runs in a process group of its own, so the break key does
// not reach it, with its output and error output thrown away.
//
// Failures: 57 when the command cannot be started, breaks the pipe or ends
// with some of the listing still unread in it (the run is over then; the
// next character, or end_job called again, starts a new run, which is
// first given the listing again from the start of the line the command
// did not read), cannot run (status 126, 127), fails or is killed; 24 when
// it takes no bytes, or does not end once its input has ended, within the
// time-out (a stop request ends that wait at once). A run given up is
// ended: SIGTERM to its process group, SIGKILL a second later.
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
  // Ends the run after the pipe failed with errno_value, and raises; what
  // the command did not read is kept for the next run.
  [[noreturn]] void give_up_run(int errno_value);
  // What the next run is given first: the listing from the start of the
  // first line still unread in the pipe, then what is held.
  void keep_unread_for_next_run();
  // Waits until the command has read all the pipe holds, or has ended;
  // false when it ended with some of it unread.
  bool wait_until_read();
  // The destination as DIALGUARD_PRINTER names it, for messages.
  std::string destination() const { return "|" + command_line_; }

  std::string command_line_;
  std::chrono::milliseconds timeout_;
  StopSignals* stops_;
  OwnedDescriptor pipe_fd_;  // the end we write to
  pid_t command_ = -1;       // the run in progress, or one waited for
  std::string held_;
  // The last bytes written to this run's pipe: at least all the pipe can
  // hold, and the line before them.
  std::string recent_;
  std::string replay_;     // for the next run, before anything else
  int ended_status_ = -1;  // the command's, when wait_until_read reaped it
};

}  // namespace dg
