#include "cli/cli_bans.h"
#include "cli/cli_list.h"
#include "cli/record_output.h"
#include "cli/subcommands.h"

namespace dg {

// Each pattern line as two fields, the pattern ('!' first for an exception)
// and the reason, in the file's order, which is the order they are tried in.
int run_bans(const Invocation& invocation, CliEnvironment& environment) {
  CliList list(environment, invocation.list_path);
  CliBans bans(environment, invocation, list.path());
  LineWriter output(environment.out);
  for (const BanLine& line : bans.lines()) {
    append_tsv_fields(output.pending(), {ban_key(line), line.reason});
    output.line_done();
  }
  output.flush();
  return cli_status::kYes;
}

}  // namespace dg
