#include "cli/subcommands.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_text.h"
#include "store/ban_file.h"

namespace dg {

int run_ban(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  // Matched against the list's bytes, so kept in them.
  std::string pattern;
  std::string reason;
  if (auto why = entered_to_list(invocation.operands[0], text.encoding, pattern))
    throw trouble("ban: the pattern " + *why);
  if (invocation.operands.size() > 1) {
    if (auto why = entered_to_list(invocation.operands[1], text.encoding, reason))
      throw trouble("ban: the reason " + *why);
  }
  if (auto refusal = ban_pattern_refusal(pattern)) throw trouble("ban: that cannot be a pattern: " + *refusal);
  if (reason.find_first_of("\r\n") != std::string::npos) throw trouble("ban: the reason holds a line end");
  CliList list(environment, invocation.list_path);
  CliBans bans(environment, invocation, list.path());
  if (!bans.add_line(pattern, reason)) {
    environment.err << "dialguard: " << bans.path() << " holds " << text.quoted(pattern)
                    << " already; nothing was changed\n";
    return cli_status::kNothingDone;
  }
  CliChangeLog(environment).record("ban", {pattern, reason});
  return cli_status::kDone;
}

}  // namespace dg
