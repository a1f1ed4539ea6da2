#include "cli/subcommands.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_text.h"
#include "import/import_batches.h"
#include "import/import_rows.h"
#include "import/import_source.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

ImportSettings import_settings(const Invocation& invocation, const CliText& text) {
  ImportSettings settings;
  settings.encoding = text.encoding;
  settings.header = !invocation.has("--no-header");
  settings.digits = invocation.has("--digits");
  const std::string columns = invocation.value_of("--columns");
  if (!columns.empty() || invocation.values.count("--columns") != 0) {
    if (!settings.header) throw usage_failure("import: --columns names header columns; --no-header has none");
    if (auto problem = parse_column_names(columns, settings.names))
      throw usage_failure("import --columns: " + *problem);
  }
  return settings;
}

// The first pass: every row read and checked, none kept. A stop requested
// meanwhile ends the run with nothing added.
void check_every_row(ImportSource& source, const ImportSettings& settings, CliEnvironment& environment) {
  ImportRow row;
  auto stop_if_requested_here = [&] {
    try {
      stop_if_requested(environment.stop_signals);
    } catch (const CliFailure&) {
      environment.err << "dialguard: import stopped at line " << row.line << ": 0 added, 0 skipped\n";
      throw;
    }
  };
  try {
    ImportRows rows(source.first_pass(), settings);
    do {
      stop_if_requested_here();
    } while (rows.next(row));
  } catch (const CsvFormatError& error) {
    throw trouble(source.name() + ": line " + std::to_string(error.line()) + ": " + error.reason() +
                  "; nothing was imported");
  } catch (const RaisedError& error) {
    stop_if_requested_here();  // a read that a stop request ended
    throw file_failure(source.name(), error, "nothing was imported");
  }
}

}  // namespace

int run_import(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  const ImportSettings settings = import_settings(invocation, text);
  ImportSource source(environment.files, invocation.operands[0]);
  check_every_row(source, settings, environment);
  ImportBatches::Settings batching;
  batching.force = invocation.has("--force");
  batching.dry_run = invocation.has("--dry-run");
  batching.max_rows = environment.import_batch_rows;
  CliList list(environment, invocation.list_path);
  list.require_existing();
  CliBans bans(environment, invocation, list.path());
  // Made once, before any lock: each row then costs about its number's length.
  const BanMatcher ban_matcher = batching.force ? BanMatcher() : bans.matcher();
  batching.ban_of = [&](const std::string& number) -> std::optional<std::string> {
    const std::optional<BanLine> ban = bans.ban_in(ban_matcher, number);
    if (!ban) return std::nullopt;
    return bans.banned_message(number, *ban);
  };
  CliChangeLog log(environment, text.encoding);
  batching.stored = [&](const PhoneRecord& record) { log.record("import", record); };
  ImportBatches batches(list, environment.err, text, source.name(), batching);
  ImportRows rows(source.second_pass(), settings);
  batches.run(rows);
  environment.err << "dialguard: import" << (batching.dry_run ? " --dry-run: " : ": ")
                  << batches.tally().words(batching.dry_run) << '\n';
  if (batches.tally().banned != 0) return cli_status::kBanned;
  return batches.tally().skipped != 0 ? cli_status::kSomeSkipped : cli_status::kDone;
}

}  // namespace dg
