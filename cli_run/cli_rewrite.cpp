/*
 * Carries out a removal or an edit of the list in stages: open, read and decide, report on the
 * list's end, ask for approval, then commit. Each stage that can raise has its own handler,
 * because what the user must be told about the state of the list differs between them. Nothing is
 * replaced before commit.
 */
#include "cli_run/cli_rewrite.h"
#include "cli_run/cli_messages.h"

#include <memory>

#include "cli_run/cli_failure.h"
#include "platform/raised_error.h"

namespace dg {

std::vector<RecordChange> rewrite_cli_list(CliEnvironment& environment, const CliList& list,
                                           const ListRewrite::Decide& decide,
                                           const std::function<void(const std::vector<RecordChange>&)>& approve,
                                           RewriteRun run) {
  // Declared outside the try block, since the later stages and their handlers still need the
  // rewrite it makes.
  std::unique_ptr<ListRewrite> rewrite;
  StopsLockWaits stops_waiting(environment.stop_signals);
  try {
    rewrite =
        std::make_unique<ListRewrite>(environment.files, list.path(), environment.lock_wait_limit, &stops_waiting);
  } catch (const FileHasOtherNames& error) {
    throw file_failure(list.name(), error,
                       "the list has " + std::to_string(error.names()) +
                           " names (hard links), which a rewrite would part; nothing was changed");
  } catch (const RaisedError& error) {
    throw locked_file_failure(list.name(), error, "the list", environment.lock_wait_limit, "nothing was changed",
                              error.number() == error_number::kDeviceTimeout
                                  ? environment.files.lock_holders(list.path())
                                  : std::string());
  }
  try {
    rewrite->read(decide);
  } catch (const RaisedError& error) {
    throw file_failure(list.name(), error,
                       "in record " + std::to_string(rewrite->record_number()) + "; nothing was changed");
  }
  if (rewrite->torn_end()) {
    tell_about(
        environment.err, list.name(),
        "the list ends inside record " + std::to_string(rewrite->record_number()) + ", which stays as it stands");
  }
  if (const std::optional<std::uint64_t> mark = rewrite->data_after_end_mark()) {
    tell_about(environment.err, list.name(), data_after_end_mark_text(*mark));
  }
  // Comes before the dry run returns, so a dry run meets the same refusals as a real one.
  approve(rewrite->changes());
  if (run == RewriteRun::kDryRun) return rewrite->changes();
  // The last look for a stop before the list is replaced; a stop found here leaves the old list in
  // place.
  stop_if_requested(environment.stop_signals);
  try {
    rewrite->commit();
  } catch (const RaisedError& error) {
    // A commit can fail after the new list has taken the old one's place, so the message must not
    // claim then that nothing was changed.
    if (rewrite->replaced()) {
      throw file_failure(list.name(), error, "the list was changed, but its folder could not be synced");
    }
    throw file_failure(list.name(), error, "nothing was changed");
  }
  return rewrite->changes();
}

}  // namespace dg
