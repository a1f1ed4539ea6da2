#include "cli/cli_bans.h"
#include "cli/cli_change_log.h"
#include "cli/cli_list.h"
#include "cli/record_output.h"
#include "cli/subcommands.h"

namespace dg {

int run_unban(const Invocation& invocation, CliEnvironment& environment) {
  const std::string& pattern = invocation.operands[0];
  CliList list(environment, invocation.list_path);
  CliBans bans(environment, invocation, list.path());
  const std::vector<BanLine> removed = bans.remove_lines(pattern);
  LineWriter output(environment.out);
  CliChangeLog log(environment);
  for (const BanLine& line : removed) {
    append_tsv_fields(output.pending(), {ban_key(line), line.reason});
    output.line_done();
    log.record("unban", {ban_key(line), line.reason});
  }
  output.flush();
  if (removed.empty()) {
    environment.err << "dialguard: " << bans.path() << " holds no pattern " << pattern << '\n';
    return cli_status::kNo;
  }
  return cli_status::kYes;
}

}  // namespace dg
