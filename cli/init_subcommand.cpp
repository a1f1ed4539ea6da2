/*
 * Starts a phone list with one record, the sysop's, made from the operand and two options. The
 * record is checked and converted before any file is touched. An existing list is looked for
 * twice, once by opening it and again in what FileReplacement holds, and without --force either
 * find ends the run. The change log and the warning about altered fields come only after the
 * replacement has succeeded.
 */
#include "base/path_text.h"
#include "cli/subcommands.h"
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_messages.h"
#include "cli_run/cli_text.h"
#include "interchange/entry_rules.h"
#include "platform/raised_error.h"
#include "store/files/file_replacement.h"
#include "store/list/list_backup.h"
#include "store/list/phone_list.h"
#include "store/list/record_writer.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {

// Only "not found" means no. Another failure to open, such as a denied permission, is passed on,
// since the file may well be there.
bool file_exists(FileSystem& files, const std::string& path) {
  try {
    files.open_for_reading(path)->close();
    return true;
  } catch (const RaisedError& error) {
    if (error.number() == error_number::kFileNotFound) return false;
    throw;
  }
}

// The caller says whether the new list had taken its name when the error came, as the message must
// not claim that nothing was changed after that.
CliFailure init_failure(const CliList& list, const RaisedError& error, std::chrono::milliseconds limit,
                        bool replaced) {
  return locked_file_failure(
      list.name(), error, "the list", limit,
      replaced ? "the new list is in place, but its folder could not be synced" : "nothing was changed");
}

}  // namespace

// The new list holding the sysop's record appears whole under the list's
// name in one rename, so that no node ever finds the list missing or half
// written; the old one, if any, is kept in DGLIST.BAK first, as the full
// screen's Init keeps it.
int run_init(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  if (invocation.values.count("--real-name") == 0 || invocation.values.count("--handle") == 0) {
    throw usage_failure("init needs --real-name and --handle");
  }
  PhoneRecord sysop;
  const PhoneRecord entered{invocation.operands[0], invocation.value_of("--real-name"),
                            invocation.value_of("--handle")};
  if (auto refusal = entered_record(entered, text.encoding_for(entered), sysop))
    throw trouble("init: " + *refusal);
  const CliList list(environment, invocation.list_path);
  const bool force = invocation.has("--force");
  const std::string refusal =
      message("init: " + list.name() + " exists; nothing was changed (init --force replaces it, keeping it as " +
              kBackupFileName + ")");
  StopsLockWaits watcher(environment.stop_signals);
  std::unique_ptr<FileReplacement> replacement;
  try {
    // This early look refuses an existing list, even an empty one, without waiting for a lock.
    if (!force && file_exists(environment.files, list.path())) throw CliFailure(refusal, cli_status::kNothingDone);
    replacement = std::make_unique<FileReplacement>(environment.files, list.path(), environment.lock_wait_limit,
                                                    FileReplacement::WhenMissing::kCreateEmpty, &watcher);
    // Made by another node since the look above, or there all along.
    if (replacement->current().size() != 0) {
      if (!force) throw CliFailure(refusal, cli_status::kNothingDone);
      // Kept before the replacement, so a failure to make the backup leaves the old list as it
      // was. An empty file has nothing to keep and gets no backup.
      keep_list_backup(environment.files, replacement->path(), replacement->current());
    }
    // The last point where a stop request leaves the list's records unchanged.
    stop_if_requested(environment.stop_signals);
    const std::string lines = stored_lines(std::span<const PhoneRecord>(&sysop, 1));
    replacement->replace([&](File& out) { out.write(lines.data(), lines.size()); });
  } catch (const RaisedError& error) {
    // The pointer is still null when the first look or the constructor failed, which counts as not
    // replaced.
    throw init_failure(list, error, environment.lock_wait_limit, replacement && replacement->replaced());
  }
  CliChangeLog(environment, text.encoding()).record("init", as_read_back(sysop));
  if (auto warning = alteration_warning(sysop, text.err())) tell(environment.err, *warning);
  return cli_status::kDone;
}

}  // namespace dg
