/*
 * Builds the failures that end a run, each with its message and exit status. Most functions here
 * return the CliFailure and leave the throw to the caller; stop_if_requested throws by itself.
 */
#include "cli/cli_failure.h"

#include "cli/command_line.h"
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
    default: return error_condition(number);
  }
}

}  // namespace

std::string describe_error(int number) {
  return std::string(condition_words(number)) + " (error " + std::to_string(number) + ")";
}

// The detail is optional and comes last: "dialguard: name: words (error n): detail".
CliFailure file_failure(std::string_view file_name, int number, std::string_view detail) {
  std::string message = "dialguard: " + std::string(file_name) + ": " + describe_error(number);
  if (!detail.empty()) message += std::string(": ") + std::string(detail);
  return CliFailure(std::move(message), cli_status::kTrouble);
}

CliFailure trouble(std::string_view message) {
  return CliFailure("dialguard: " + std::string(message), cli_status::kTrouble);
}

// A null pointer means there are no signals to ask about. A break is tested first, so it decides
// the status when a termination is pending too.
void stop_if_requested(StopSignals* stop_signals) {
  if (stop_signals == nullptr) return;
  if (stop_signals->break_marked()) throw CliFailure("", cli_status::kBreak);
  // Follows the shell's convention of 128 plus the signal number: SIGTERM, 15, gives 143.
  if (int signal = stop_signals->termination_requested()) throw CliFailure("", 128 + signal);
}

// Differs from trouble only in the last argument, which marks the failure as a mistake in the
// command line.
CliFailure usage_failure(std::string_view message) {
  return CliFailure("dialguard: " + std::string(message), cli_status::kTrouble, true);
}

}  // namespace dg
