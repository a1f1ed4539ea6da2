#include <unordered_set>
#include <vector>

#include "cli/cli_failure.h"
#include "cli/cli_list.h"
#include "cli/csv_reader.h"
#include "cli/entry_rules.h"
#include "cli/subcommands.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

struct ImportRow {
  long line;
  PhoneRecord record;
};

struct ImportSource {
  std::string name;
  std::unique_ptr<File> file;
};

ImportSource open_source(FileSystem& files, const std::string& operand) {
  ImportSource source{operand == "-" ? "standard input" : operand, nullptr};
  try {
    source.file = operand == "-" ? files.open_standard_input() : files.open_for_reading(operand);
  } catch (const RaisedError& error) {
    throw file_failure(source.name, error.number());
  }
  return source;
}

bool is_header(const CsvRow& row) {
  return row.fields == std::vector<std::string>{"number", "real_name", "handle"};
}

ImportRow checked_row(CsvRow& row) {
  if (row.fields.size() != 3) {
    throw CsvFormatError(row.line, "3 fields expected, " + std::to_string(row.fields.size()) + " found");
  }
  ImportRow checked{row.line, {std::move(row.fields[0]), std::move(row.fields[1]), std::move(row.fields[2])}};
  if (auto refusal = record_refusal(checked.record)) throw CsvFormatError(row.line, *refusal);
  return checked;
}

// Every row of the source, checked before anything is appended: a
// malformed row anywhere means nothing is imported.
std::vector<ImportRow> read_rows(ImportSource& source) {
  std::vector<ImportRow> rows;
  CsvReader reader(*source.file);
  CsvRow row;
  try {
    for (bool first = true; reader.next_row(row); first = false) {
      if (first && is_header(row)) continue;
      rows.push_back(checked_row(row));
    }
  } catch (const CsvFormatError& error) {
    throw trouble(source.name + ": line " + std::to_string(error.line()) + ": " + error.reason() +
                  "; nothing was imported");
  } catch (const RaisedError& error) {
    throw file_failure(source.name, error.number(), "nothing was imported");
  }
  return rows;
}

// The numbers of rows that the list already holds: one pass over the list,
// holding only the rows' numbers.
std::unordered_set<std::string> numbers_on_list(CliList& list, const std::vector<ImportRow>& rows) {
  std::unordered_set<std::string> wanted;
  for (const ImportRow& row : rows) wanted.insert(row.record.number);
  std::unordered_set<std::string> found;
  list.scan([&](const PhoneRecord& record) {
    if (wanted.count(record.number) != 0) found.insert(record.number);
    return true;
  });
  return found;
}

struct Tally {
  long added = 0;
  long skipped = 0;
  std::string text() const {
    return std::to_string(added) + " added, " + std::to_string(skipped) + " skipped";
  }
};

}  // namespace

int run_import(const Invocation& invocation, CliEnvironment& environment) {
  ImportSource source = open_source(environment.files, invocation.operands[0]);
  std::vector<ImportRow> rows = read_rows(source);
  const bool force = invocation.has("--force");
  CliList list(environment, invocation.list_path);
  std::unordered_set<std::string> on_list;
  if (force) {
    list.require_existing();
  } else {
    list.hold_exclusive_lock();  // no other process adds between scan and appends
    on_list = numbers_on_list(list, rows);
  }
  std::unordered_set<std::string> earlier;
  Tally tally;
  auto report = [&](long line, const std::string& text) {
    environment.err << "dialguard: " << source.name << ": line " << line << ": " << text << '\n';
  };
  for (const ImportRow& row : rows) {
    const std::string& number = row.record.number;
    if (!force && (on_list.count(number) != 0 || !earlier.insert(number).second)) {
      report(row.line, number + (on_list.count(number) != 0 ? " is already on the list" : " is earlier in this import") +
                           "; skipped");
      ++tally.skipped;
      continue;
    }
    try {
      list.append(row.record);
    } catch (const CliFailure& failure) {
      environment.err << failure.message() << '\n';
      throw trouble("import stopped at line " + std::to_string(row.line) + ": " + tally.text());
    }
    ++tally.added;
    if (auto warning = alteration_warning(row.record)) report(row.line, *warning);
  }
  environment.err << "dialguard: import: " << tally.text() << '\n';
  return tally.skipped == 0 ? cli_status::kYes : cli_status::kNo;
}

}  // namespace dg
