#include "cli_run/cli_failure.h"

#include <cstring>

#include "cli_run/cli_environment.h"
#include "errors/error_table.h"
#include "platform/raised_error.h"
#include "platform/stop_signals.h"

namespace dg {

namespace {

// The error trap's table has no words of its own for these; a message on
// standard error can do better than "Unprintable".
std::string_view condition_words(int number) {
  switch (number) {
    case error_number::kInputPastEnd: return "Input Past End";
    case error_number::kBadFileName: return "Not a Regular File";
    default: return error_condition(number);
  }
}

// A path as the user would type it: "DGLIST.DAT", not "./DGLIST.DAT".
std::string_view shown_path(std::string_view path) {
  while (path.substr(0, 2) == "./") path.remove_prefix(2);
  return path;
}

}  // namespace

std::string lock_wait_detail(std::string_view what, std::chrono::milliseconds limit) {
  const long long tenths = (limit.count() + 50) / 100;
  std::string seconds = std::to_string(tenths / 10);
  if (tenths % 10 != 0) seconds += "." + std::to_string(tenths % 10);
  return "another process kept " + std::string(what) + " locked for " + seconds +
         (tenths == 10 ? " second" : " seconds");
}

std::string describe_error(int number) {
  return std::string(condition_words(number)) + " (error " + std::to_string(number) + ")";
}

std::string describe_error(const RaisedError& error) {
  if (error.system_error() == 0) return describe_error(error.number());
  return std::string(std::strerror(error.system_error())) + " (error " + std::to_string(error.number()) + ")";
}

CliFailure file_failure(std::string_view file_name, int number, std::string_view detail) {
  return file_failure(file_name, RaisedError(number), detail);
}

CliFailure file_failure(std::string_view file_name, const RaisedError& error, std::string_view detail) {
  const std::string_view named = error.context().empty() ? file_name : shown_path(error.context());
  std::string message = "dialguard: " + std::string(named) + ": " + describe_error(error);
  if (!detail.empty()) message += std::string(": ") + std::string(detail);
  return CliFailure(std::move(message), cli_status::kTrouble);
}

CliFailure error_failure(const RaisedError& error) {
  if (!error.context().empty()) return file_failure({}, error);
  return trouble(describe_error(error));
}

CliFailure trouble(std::string_view message) {
  return CliFailure("dialguard: " + std::string(message), cli_status::kTrouble);
}

void stop_if_requested(StopSignals* stop_signals) {
  if (stop_signals == nullptr) return;
  if (stop_signals->break_marked()) throw CliFailure("", cli_status::kBreak);
  if (int signal = stop_signals->termination_requested()) throw CliFailure("", 128 + signal);
}

CliFailure usage_failure(std::string_view message) {
  return CliFailure("dialguard: " + std::string(message), cli_status::kTrouble, CliFailure::Kind::kUsage);
}

}  // namespace dg
