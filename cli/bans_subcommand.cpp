#include "cli/subcommands.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_text.h"
#include "interchange/record_output.h"

namespace dg {

// Each pattern line as two fields, the pattern ('!' first for an exception)
// and the reason, in the file's order, which is the order they are tried in.
int run_bans(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  CliList list(environment, invocation.list_path);
  CliBans bans(environment, invocation, list.path());
  const RecordFormat format = *record_format_named(invocation.value_of("--format", "tsv"));
  RecordOutput output(environment.out, format, text.out);
  static constexpr std::string_view kKeys[] = {"pattern", "reason"};
  if (format == RecordFormat::kCsv) output.header_fields(kKeys);
  for (const BanLine& line : bans.lines()) {
    const std::string key = ban_key(line);
    const std::string_view values[] = {key, line.reason};
    output.write_fields(kKeys, values);
  }
  output.flush();
  return cli_status::kDone;
}

}  // namespace dg
