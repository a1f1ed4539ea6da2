#include "cli/cli_bans.h"
#include "cli/cli_change_log.h"
#include "cli/cli_failure.h"
#include "cli/cli_list.h"
#include "cli/subcommands.h"
#include "store/ban_file.h"

namespace dg {

int run_ban(const Invocation& invocation, CliEnvironment& environment) {
  const std::string& pattern = invocation.operands[0];
  const std::string reason = invocation.operands.size() > 1 ? invocation.operands[1] : std::string();
  if (auto refusal = ban_pattern_refusal(pattern)) throw trouble("ban: '" + pattern + "' cannot be a pattern: " + *refusal);
  if (reason.find_first_of("\r\n") != std::string::npos) throw trouble("ban: the reason holds a line end");
  CliList list(environment, invocation.list_path);
  CliBans bans(environment, invocation, list.path());
  if (!bans.add_line(pattern, reason)) {
    environment.err << "dialguard: " << bans.path() << " holds " << pattern << " already; nothing was changed\n";
    return cli_status::kNo;
  }
  CliChangeLog(environment).record("ban", {pattern, reason});
  return cli_status::kYes;
}

}  // namespace dg
