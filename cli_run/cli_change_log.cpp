/*
 * Forwards changes to a ChangeLog that exists only when the environment has a host; without one,
 * or with logging not enabled, record returns at once. Call record after the change has succeeded,
 * since its warning says the change was made.
 */
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_messages.h"

#include "cli_run/cli_failure.h"
#include "platform/raised_error.h"

namespace dg {

CliChangeLog::CliChangeLog(CliEnvironment& environment, TextEncoding encoding) : err_(environment.err) {
  if (environment.host != nullptr) {
    log_ = std::make_unique<ChangeLog>(environment.files, *environment.host,
                                       encoding == TextEncoding::kCp437 ? LogText::kListBytes : LogText::kUtf8);
    // Read only at construction, so the list must be named by then; an empty name sets no
    // restriction.
    if (!environment.list_in_use.empty()) log_->keep_off(environment.list_in_use);
  }
}

void CliChangeLog::record(std::string_view action, std::initializer_list<std::string_view> fields) {
  if (!log_ || !log_->enabled()) return;
  try {
    log_->record(action, fields);
  } catch (const RaisedError& error) {
    tell(err_, "warning: " + log_->destination() + ": " + describe_error(error) +
                   "; the change was made but not logged");
  }
}

void CliChangeLog::record(std::string_view action, const PhoneRecord& record) {
  this->record(action, {record.number, record.real_name, record.handle});
}

}  // namespace dg
