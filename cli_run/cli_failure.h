#pragma once
// How a command-line run reports a failure: one message for standard error
// ("dialguard: DGLIST.DAT: File Not Found (error 53)", in the form of
// cli_messages.h) and the exit status.
#include <chrono>
#include <exception>
#include <string>
#include <string_view>

#include "base/lock_wait_watcher.h"
#include "cli_run/cli_messages.h"
#include "platform/raised_error.h"
#include "platform/stop_signals.h"

namespace dg {

class CliFailure : public std::exception {
 public:
  // kUsage: a usage mistake, which a hint to --help follows.
  enum class Kind { kFailure, kUsage };
  CliFailure(std::string message, int status, Kind kind = Kind::kFailure)
      : message_(std::move(message)), status_(status), show_usage_(kind == Kind::kUsage) {}
  const std::string& message() const { return message_; }
  int status() const { return status_; }
  bool show_usage() const { return show_usage_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
  int status_;
  bool show_usage_;
};

// "File Not Found (error 53)": the condition in words and the number.
std::string describe_error(int number);
// "Permission denied (error 75)": the system's reason where the error has
// one, else the condition in words; then the number.
std::string describe_error(const RaisedError& error);

// The failure for error number on the named file, with status 2.
CliFailure file_failure(std::string_view file_name, int number, std::string_view detail = {});
// The failure for error on the named file, with status 2: "dialguard:
// /srv/bbs/DGLIST.DAT: Permission denied (error 75)". The file is the one
// the error names where it names one (not a folder, as a new file without
// a name yet has it: then file_name).
CliFailure file_failure(std::string_view file_name, const RaisedError& error, std::string_view detail = {});

// The same for an error met on a file the run waits to lock: a wait that
// ran out (24) says that another process kept what ("the list", "the ban
// file") locked for limit (lock_wait_detail, naming holders); any other
// error has detail.
CliFailure locked_file_failure(std::string_view file_name, const RaisedError& error, std::string_view what,
                               std::chrono::milliseconds limit, std::string_view detail = {},
                               std::string_view holders = {});

// The failure for an error met outside any file the command names: the
// file the error names, if any, and the error described, with status 2.
CliFailure error_failure(const RaisedError& error);

// Any other failure: "dialguard: " and the message, with status 2.
CliFailure trouble(std::string_view message);

// Stops the run with 130 after Ctrl-C, 128 + n after signal n, when the
// stop signals report one; nothing happens otherwise.
void stop_if_requested(StopSignals* stop_signals);

// Ends a wait for another process's lock at a stop request, as the run
// ends (stop_if_requested).
class StopsLockWaits final : public LockWaitWatcher {
 public:
  explicit StopsLockWaits(StopSignals* stop_signals) : stop_signals_(stop_signals) {}
  void still_waiting(std::chrono::milliseconds) override { stop_if_requested(stop_signals_); }
  void wait_over() noexcept override {}

 private:
  StopSignals* stop_signals_;
};

// A usage mistake: the message with status 2, a hint to --help after it.
CliFailure usage_failure(std::string_view message);

}  // namespace dg
