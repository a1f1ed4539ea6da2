/*
 * Runs the unban subcommand: the pattern operand is turned into the list's bytes, the lines that
 * hold it are taken out of the ban file, and those lines are printed and logged. The list is set
 * up before the bans because the ban file's default place is beside the list.
 */
#include "cli/subcommands.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_messages.h"
#include "cli_run/cli_text.h"
#include "interchange/record_output.h"

namespace dg {

int run_unban(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  // The file's patterns are in the list's bytes, as ban wrote them.
  std::string pattern;
  if (auto why = entered_to_list(invocation.operands[0], text.encoding_for(invocation.operands[0]), pattern))
    throw trouble("unban: the pattern " + *why);
  CliList list(environment, invocation.list_path);
  CliBans bans(environment, invocation, list.path());
  // The removal comes before any output, so what is printed and logged is what was taken out, one
  // row per line.
  const std::vector<BanLine> removed = bans.remove_lines(pattern);
  RecordOutput output(environment.out, RecordFormat::kTsv, text.out());
  CliChangeLog log(environment, text.encoding());
  static constexpr std::string_view kKeys[] = {"pattern", "reason"};
  for (const BanLine& line : removed) {
    const std::string key = ban_key(line);
    const std::string_view values[] = {key, line.reason};
    output.write_fields(kKeys, values);
    log.record("unban", {key, line.reason});
  }
  output.flush();
  // The message goes to standard error, so standard output stays empty when no line was removed.
  if (removed.empty()) {
    tell(environment.err, bans.path() + " holds no pattern " + text.quoted(pattern));
    return cli_status::kNothingDone;
  }
  return cli_status::kDone;
}

}  // namespace dg
