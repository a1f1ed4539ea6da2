#include "cli/cli_change_log.h"
#include "cli/cli_failure.h"
#include "cli/cli_list.h"
#include "cli/cli_rewrite.h"
#include "cli/record_output.h"
#include "cli/subcommands.h"
#include "store/number_digits.h"

namespace dg {

int run_remove(const Invocation& invocation, CliEnvironment& environment) {
  const std::string& typed = invocation.operands[0];
  const bool on_digits = invocation.has("--digits");
  const std::string digits = on_digits ? number_digits(typed) : std::string();
  if (on_digits && digits.empty()) throw trouble("remove --digits: '" + typed + "' holds no digits");
  const bool dry_run = invocation.has("--dry-run");
  CliList list(environment, invocation.list_path);
  const auto decide = [&](const PhoneRecord& record) {
    const bool matches = on_digits ? same_digits(record.number, digits) : record.number == typed;
    return matches ? RecordFate{RecordFate::Kind::kRemove, {}} : RecordFate{};
  };
  const std::vector<RecordChange> removed =
      rewrite_cli_list(environment, list, decide, [](const std::vector<RecordChange>&) {}, !dry_run);
  LineWriter output(environment.out);
  CliChangeLog log(environment);
  for (const RecordChange& change : removed) {
    append_tsv_line(output.pending(), change.before);
    output.line_done();
    if (!dry_run) log.record("remove", change.before);
  }
  output.flush();
  return removed.empty() ? cli_status::kNo : cli_status::kYes;
}

}  // namespace dg
