#pragma once
// A removal or an edit from the command line: the list read under its
// exclusive lock and rewritten (store/list/list_rewrite.h), every failure a
// CliFailure naming the list.
#include <functional>
#include <vector>

#include "cli_run/cli_environment.h"
#include "cli_run/cli_list.h"
#include "store/list/list_rewrite.h"

namespace dg {

// Whether a rewrite replaces the list or only tells what it would change.
enum class RewriteRun { kWrite, kDryRun };

// Reads the list, deciding each record's fate; then approve sees the
// changes (it may refuse them by raising CliFailure) and, in a kWrite run
// where something changes, the new list takes the old one's place.
// Returns the changes. Waits for the lock as long as a command-line run
// waits for the list's.
std::vector<RecordChange> rewrite_cli_list(CliEnvironment& environment, const CliList& list,
                                           const ListRewrite::Decide& decide,
                                           const std::function<void(const std::vector<RecordChange>&)>& approve,
                                           RewriteRun run);

}  // namespace dg
