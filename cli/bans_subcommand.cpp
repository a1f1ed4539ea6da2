#include "cli/subcommands.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_text.h"
#include "interchange/record_output.h"

namespace dg {

namespace {

constexpr std::string_view kKeys[] = {"pattern", "reason", "added", "expires"};

void write_line(RecordOutput& output, const BanLine& line) {
  const std::string key = ban_key(line);
  const std::string_view values[] = {key, line.reason, line.added, line.expires};
  output.write_fields(kKeys, values);
}

// The expired lines, gone from the file, printed as bans prints lines.
int prune(CliBans& bans, RecordOutput& output, CliEnvironment& environment, TextEncoding encoding) {
  CliChangeLog log(environment, encoding);
  bans.prune_lines([&](const BanLine& line) {
    write_line(output, line);
    log.record("unban", {ban_key(line), line.reason});
  });
  output.flush();
  return cli_status::kDone;
}

}  // namespace

// Each pattern line as four fields: the pattern ('!' first for an
// exception), the reason, when it was added and when it expires (as the
// file holds them), in the file's order, which is the order they are tried
// in. The file is read a line at a time and the output written in blocks.
int run_bans(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  CliList list(environment, invocation.list_path);
  CliBans bans(environment, invocation, list.path());
  const RecordFormat format = *record_format_named(invocation.value_of("--format", "tsv"));
  RecordOutput output(environment.out, format, text.out());
  if (format == RecordFormat::kCsv) output.header_fields(kKeys);
  if (invocation.has("--prune")) return prune(bans, output, environment, text.encoding());
  bans.visit_lines([&](const BanLine& line) {
    write_line(output, line);
    return true;
  });
  output.flush();
  return cli_status::kDone;
}

}  // namespace dg
