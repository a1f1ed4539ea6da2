/*
 * Turns errors into CliFailure values, each with its finished message and exit status.
 * describe_error() words the error, file_failure() puts the file's name before it, and the other
 * makers choose a name or a detail and pass it on. They return the failure for the caller to
 * throw; stop_if_requested() alone throws by itself.
 */
#include "cli_run/cli_failure.h"

#include <cstring>

#include "base/error_table.h"
#include "cli_run/cli_environment.h"
#include "cli_run/cli_messages.h"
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

}  // namespace

std::string describe_error(int number) {
  return std::string(condition_words(number)) + " (error " + std::to_string(number) + ")";
}

std::string describe_error(const RaisedError& error) {
  // The error's own condition, with its remedy, is used only when there is no system error.
  // Otherwise the system's reason wins, and with neither the table's words for the number serve.
  if (!error.condition().empty() && error.system_error() == 0) {
    std::string text = error.condition() + " (error " + std::to_string(error.number()) + ")";
    if (!error.remedy().empty()) text += "; to mend it: " + error.remedy();
    return text;
  }
  if (error.system_error() == 0) return describe_error(error.number());
  return std::string(std::strerror(error.system_error())) + " (error " + std::to_string(error.number()) + ")";
}

CliFailure file_failure(std::string_view file_name, int number, std::string_view detail) {
  return file_failure(file_name, RaisedError(number), detail);
}

CliFailure file_failure(std::string_view file_name, const RaisedError& error, std::string_view detail) {
  // A context ending in '/' is the folder of a new file without a name yet
  // (a rewrite's): the file it was to become is the one to name.
  const std::string& context = error.context();
  // With the context "/srv/bbs/" and the name "DGLIST.DAT" the message names DGLIST.DAT; with no
  // name given, the folder is still better than nothing.
  const bool names_a_file = !context.empty() && (context.back() != '/' || file_name.empty());
  const std::string_view named = names_a_file ? shown_path(context) : file_name;
  std::string text = describe_error(error);
  if (!detail.empty()) text += std::string(": ") + std::string(detail);
  return CliFailure(message_about(named, text), cli_status::kTrouble);
}

CliFailure locked_file_failure(std::string_view file_name, const RaisedError& error, std::string_view what,
                               std::chrono::milliseconds limit, std::string_view detail,
                               std::string_view holders) {
  // A wait that ran out drops the caller's detail, as the time waited and the holders explain it
  // better.
  if (error.number() == error_number::kDeviceTimeout) {
    return file_failure(file_name, error, lock_wait_detail(what, limit, holders));
  }
  return file_failure(file_name, error, detail);
}

CliFailure error_failure(const RaisedError& error) {
  // The empty name makes file_failure() use the context even when it is a folder.
  if (!error.context().empty()) return file_failure({}, error);
  return trouble(describe_error(error));
}

CliFailure trouble(std::string_view message) { return CliFailure(dg::message(message), cli_status::kTrouble); }

void stop_if_requested(StopSignals* stop_signals) {
  if (stop_signals == nullptr) return;
  // The message is empty because a stop is no error to explain. Ctrl-C is asked about first, so it
  // decides the status when both are marked; signal 15 alone gives 143.
  if (stop_signals->break_marked()) throw CliFailure("", cli_status::kBreak);
  if (int signal = stop_signals->termination_requested()) throw CliFailure("", 128 + signal);
}

CliFailure usage_failure(std::string_view message) {
  return CliFailure(dg::message(message), cli_status::kTrouble, CliFailure::Kind::kUsage);
}

}  // namespace dg
