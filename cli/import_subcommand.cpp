/*
 * Brings the rows of a CSV file or a user base into the phone list in two passes over the input.
 * run_import settles the options, the list and the rejects output, then check_rows reads the whole
 * input and adds nothing. Bad rows are reported, and end the run unless --skip-bad is given. Only
 * then is a missing list created and a new reader run through ImportBatches, which is told the bad
 * lines already found. Both passes take their reader from rows_of with the same settings, so they
 * read the rows alike.
 */
#include <memory>

#include "cli/subcommands.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_messages.h"
#include "cli_run/cli_output.h"
#include "cli_run/cli_text.h"
#include "import/import_batches.h"
#include "import/import_check.h"
#include "import/import_rows.h"
#include "import/import_source.h"
#include "import/rejects_file.h"
#include "import/sbbs_user_rows.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

// The bad rows shown on standard error; --rejects FILE has them all.
constexpr std::size_t kBadRowsShown = 20;

// Picks the reader in rows_of, and in import_settings the default encoding and the options that
// are refused.
enum class ImportFrom { kCsv, kSbbsUsers };

// --separator's value: the character itself, or "tab" for a TAB.
char separator_named(const std::string& value) {
  // The third spelling is a backslash and a t, two characters, as a shell passes on an
  // unquoted-looking \t within quotes. An actual TAB is accepted by the one-character test below.
  // So ";" gives ';', while ";;" and an empty value are refused.
  if (value == "tab" || value == "TAB" || value == "\\t") return '\t';
  if (value.size() == 1 && std::string_view(",;|\t").find(value[0]) != std::string_view::npos) return value[0];
  throw usage_failure("unknown value '" + value + "' for --separator (',', ';', '|' or tab)");
}

// Before any row is read: an import into a list that is not there would
// read the whole file only to fail at the end.
void require_list(CliList& list, const Invocation& invocation, bool& list_absent) {
  // Set before --create is looked at, as run_import needs it later to choose between creating the
  // list and, in a dry run, only saying so.
  list_absent = !list.exists();
  if (!list_absent || invocation.has("--create")) return;
  throw trouble(list.name() +
                ": there is no phone list here yet; nothing was imported (start one with 'dialguard init "
                "NUMBER --real-name NAME --handle HANDLE', the sysop's own record, or import --create)");
}

ImportFrom import_from(const Invocation& invocation) {
  const std::string from = invocation.value_of("--from", "csv");
  return from == "sbbs-users" ? ImportFrom::kSbbsUsers : ImportFrom::kCsv;
}

ImportSettings import_settings(const Invocation& invocation, const CliText& text, ImportFrom from) {
  ImportSettings settings;
  // The encoding is settled before utf8_where_it_reads, which tests the result. A CSV import
  // without --encoding where the text encoding is code page 437 turns the flag on; the same import
  // with --encoding cp437 leaves it off, so the user's word is final.
  settings.encoding = text.encoding();
  // A user base keeps its BBS's code page 437 bytes.
  if (from == ImportFrom::kSbbsUsers && invocation.values.count("--encoding") == 0)
    settings.encoding = TextEncoding::kCp437;
  // With no locale a BBS export in UTF-8 is still read as UTF-8.
  settings.utf8_where_it_reads = from == ImportFrom::kCsv && invocation.values.count("--encoding") == 0 &&
                                 settings.encoding == TextEncoding::kCp437;
  settings.header = !invocation.has("--no-header");
  settings.digits = invocation.has("--digits");
  settings.transliterate = invocation.has("--transliterate");
  settings.spreadsheet_safe = invocation.has("--spreadsheet-safe");
  if (invocation.values.count("--separator") != 0) {
    if (from == ImportFrom::kSbbsUsers) throw usage_failure("import --from sbbs-users: --separator is for CSV");
    settings.separator = separator_named(invocation.value_of("--separator"));
  }
  const std::string columns = invocation.value_of("--columns");
  // An empty --columns still counts as given: a user base refuses it, and for CSV it goes through
  // parse_column_names instead of being passed over.
  const bool has_columns = !columns.empty() || invocation.values.count("--columns") != 0;
  // --transliterate is not in this test, so it holds for both sources; --separator has been
  // refused above.
  if (from == ImportFrom::kSbbsUsers &&
      (has_columns || !settings.header || settings.digits || settings.spreadsheet_safe)) {
    throw usage_failure(
        "import --from sbbs-users: --columns, --no-header, --digits and --spreadsheet-safe are "
        "for CSV; a user base has its own fields");
  }
  if (has_columns) {
    if (!settings.header) throw usage_failure("import: --columns names header columns; --no-header has none");
    if (auto problem = parse_column_names(columns, settings.names))
      throw usage_failure("import --columns: " + *problem);
  }
  return settings;
}

// The reader starts on whichever pass it is handed, so each pass needs a reader of its own.
std::unique_ptr<ImportRowSource> rows_of(ByteSource& bytes, const ImportSettings& settings, ImportFrom from) {
  if (from == ImportFrom::kSbbsUsers) return std::make_unique<SbbsUserRows>(bytes, settings);
  return std::make_unique<ImportRows>(bytes, settings);
}

// The first pass: every row read and checked, none kept. A stop requested
// meanwhile ends the run with nothing added.
CheckedRows check_rows(ImportSource& source, const ImportSettings& settings, ImportFrom from,
                       CliEnvironment& environment) {
  long line = 0;
  // Adds how far the check came, then lets the failure go on unchanged with its own status.
  auto stop_if_requested_here = [&] {
    try {
      stop_if_requested(environment.stop_signals);
    } catch (const CliFailure&) {
      tell(environment.err, "import stopped at line " + std::to_string(line) + ": 0 added, 0 skipped");
      throw;
    }
  };
  try {
    std::unique_ptr<ImportRowSource> rows = rows_of(source.first_pass(), settings, from);
    return check_every_row(*rows, [&](long at) {
      line = at;
      stop_if_requested_here();
    });
  } catch (const CsvFormatError& error) {
    // A format error ends the run even under --skip-bad: it is not among the bad rows that
    // check_every_row returns.
    throw trouble(source.name() + ": line " + std::to_string(error.line()) + ": " + error.reason() +
                  "; nothing was imported");
  } catch (const RaisedError& error) {
    stop_if_requested_here();  // a read that a stop request ended
    throw file_failure(source.name(), error, "nothing was imported");
  }
}

void write_rejects_file(ImportSource& source, const ImportSettings& settings, ImportFrom from,
                        const CheckedRows& checked, CliOutput& output) {
  // Declared outside the block so that it outlives the reader, which is gone before second_pass is
  // called again for the copying.
  ImportRowSource::RejectsHeader header;
  {
    // The header as the source holds it: read it again (a user base has one of its own).
    std::unique_ptr<ImportRowSource> rows = rows_of(source.second_pass(), settings, from);
    ImportRow row;
    try {
      // One row is asked for only to take the reader past the header; the row itself is dropped.
      rows->next(row);
    } catch (const BadRow&) {
      // the header is read whatever the first row holds
    }
    header = rows->rejects_header();
  }
  try {
    write_rejects(output.file(), source.second_pass(), settings.encoding, header, checked.bad);
  } catch (const RaisedError& error) {
    // Both reading the source and writing the rejects can fail here; the error's context tells
    // which file to name.
    throw file_failure(error.context() == source.name() ? source.name() : output.path(), error);
  }
  output.finish();
}

}  // namespace

int run_import(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment, true);
  const ImportFrom from = import_from(invocation);
  const ImportSettings settings = import_settings(invocation, text, from);
  const bool skip_bad = invocation.has("--skip-bad");
  const bool quiet = invocation.has("--quiet");
  // An option left out stays apart from one given with an empty value.
  const std::optional<std::string> rejects =
      invocation.values.count("--rejects") != 0 ? std::optional(invocation.value_of("--rejects")) : std::nullopt;
  if (skip_bad && !rejects)
    throw usage_failure("import --skip-bad writes the rows it passes over to --rejects FILE");
  CliList list(environment, invocation.list_path);
  if (invocation.has("--any-file")) list.write_to_any_file();
  bool list_absent = false;
  require_list(list, invocation, list_absent);
  CliBans bans(environment, invocation, list.path());
  ImportSource source(environment.files, invocation.operands[0]);
  const bool dry_run = invocation.has("--dry-run");
  std::optional<CliOutput> rejects_output;
  if (rejects) {
    // Never over the input, the list, the bans or the log (cli_output.h);
    // an earlier rejects file of the user's own is replaced.
    const std::optional<FileIdentity> target = environment.files.identity_of(*rejects);
    // Compared by identity and not by spelling, so another path to the input file is caught too.
    if (target && target == source.identity())
      throw usage_failure("import --rejects names the file being imported");
    // Made before the first pass, so that a refused target ends the run before any row is read. A
    // dry run makes it as well but never writes or finishes it.
    rejects_output.emplace(environment, *rejects, files_kept_off(environment, list.path(), bans.path()));
  }
  const CheckedRows checked = check_rows(source, settings, from, environment);
  if (!checked.bad.empty()) {
    environment.err << bad_row_lines(source.name(), checked, kBadRowsShown, rejects, dry_run);
    if (rejects && dry_run) {
      const std::size_t count = checked.bad.size();
      tell(environment.err, "import --dry-run: would write " + std::to_string(count) +
                                (count == 1 ? " bad row to " : " bad rows to ") +
                                (rejects_output->to_standard_output() ? std::string("standard output")
                                                                      : std::string(shown_path(*rejects))));
    }
    // Comes before the throw below: with --rejects but no --skip-bad, 3 bad rows are written to
    // the rejects file and the run still ends with nothing imported.
    if (rejects && !dry_run) write_rejects_file(source, settings, from, checked, *rejects_output);
    if (!skip_bad) {
      const std::size_t count = checked.bad.size();
      throw trouble(source.name() + ": " + std::to_string(count) + (count == 1 ? " bad row" : " bad rows") +
                    "; nothing was imported (--skip-bad --rejects FILE imports the others)");
    }
  }
  ImportBatches::Settings batching;
  batching.force = invocation.has("--force");
  batching.dry_run = dry_run;
  batching.max_rows = environment.import_batch_rows;
  batching.bad_lines = checked.bad_lines();
  batching.quiet = quiet;
  // A dry run must not create the list, so ImportBatches is told that it is absent.
  if (list_absent && batching.dry_run) {
    batching.list_absent = true;
    if (!quiet) tell(environment.err, "import --dry-run: " + list.name() + " would be started, empty, first");
  } else if (list_absent) {
    // Left until the rows have passed the check, so that an import refused for its bad rows leaves
    // no new list behind.
    list.create_if_missing();
  } else {
    list.require_existing();  // there still
  }
  // Made once, before any lock: each row then costs about its number's length.
  const BanMatcher ban_matcher = batching.force ? BanMatcher() : bans.matcher();
  // This callback and the one for stored records hold references to bans, ban_matcher and log, so
  // those are declared before batches and outlive it. Under --force the matcher is a default one,
  // and bans.matcher() is not called.
  batching.ban_of = [&](const std::string& number) -> std::optional<std::string> {
    const std::optional<BanLine> ban = bans.ban_in(ban_matcher, number);
    if (!ban) return std::nullopt;
    return bans.banned_message(number, *ban);
  };
  CliChangeLog log(environment, text.encoding());
  batching.stored = [&](const PhoneRecord& record) { log.record("import", record); };
  ImportBatches batches(list, environment.err, text, source.name(), batching);
  std::unique_ptr<ImportRowSource> rows = rows_of(source.second_pass(), settings, from);
  batches.run(*rows);
  if (!quiet) {
    std::string summary = std::string(batching.dry_run ? "import --dry-run: " : "import: ") +
                          batches.tally().words(batching.dry_run);
    // Bad rows found by the first pass get this far only under --skip-bad, which demands
    // --rejects, so there is a path to name.
    if (batches.tally().bad != 0) summary += (dry_run ? " (would be in " : " (in ") + *rejects + ")";
    tell(environment.err, summary);
  }
  // A banned number outranks the other outcomes: 1 banned and 2 bad rows give kBanned, 2 bad rows
  // alone give kSomeSkipped.
  if (batches.tally().banned != 0) return cli_status::kBanned;
  return batches.tally().skipped != 0 || batches.tally().bad != 0 ? cli_status::kSomeSkipped : cli_status::kDone;
}

}  // namespace dg
