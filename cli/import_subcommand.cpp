#include <unordered_set>
#include <vector>

#include "cli/cli_failure.h"
#include "cli/cli_list.h"
#include "cli/csv_reader.h"
#include "cli/entry_rules.h"
#include "cli/record_output.h"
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
    throw file_failure(source.name, error);
  }
  return source;
}

bool is_header(const CsvRow& row) {
  return row.fields.size() == 3 && row.fields[0] == kCsvHeader.number && row.fields[1] == kCsvHeader.real_name &&
         row.fields[2] == kCsvHeader.handle;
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
    throw file_failure(source.name, error, "nothing was imported");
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

// Appends the checked rows in order, skipping (unless forced) the numbers
// already on the list or earlier in the import, and keeps the tally.
class RowAppender {
 public:
  RowAppender(CliEnvironment& environment, const std::string& source_name, std::unordered_set<std::string> on_list,
              bool force)
      : err_(environment.err), source_name_(source_name), on_list_(std::move(on_list)), force_(force) {}

  void append(CliList& list, const ImportRow& row) {
    if (skipped(row)) return;
    try {
      list.append(row.record);
    } catch (const CliFailure& failure) {
      if (!failure.message().empty()) err_ << failure.message() << '\n';
      err_ << "dialguard: import stopped at line " << row.line << ": " << tally() << '\n';
      throw CliFailure("", failure.status());
    }
    ++added_;
    if (auto warning = alteration_warning(row.record)) report(row.line, *warning);
  }

  std::string tally() const { return std::to_string(added_) + " added, " + std::to_string(skipped_) + " skipped"; }
  bool any_skipped() const { return skipped_ != 0; }

 private:
  bool skipped(const ImportRow& row) {
    if (force_) return false;
    const std::string& number = row.record.number;
    const char* why = on_list_.count(number) != 0      ? " is already on the list; skipped"
                      : !earlier_.insert(number).second ? " is earlier in this import; skipped"
                                                        : nullptr;
    if (why == nullptr) return false;
    report(row.line, number + why);
    ++skipped_;
    return true;
  }

  void report(long line, const std::string& text) {
    err_ << "dialguard: " << source_name_ << ": line " << line << ": " << text << '\n';
  }

  std::ostream& err_;
  const std::string& source_name_;
  std::unordered_set<std::string> on_list_;
  std::unordered_set<std::string> earlier_;
  bool force_;
  long added_ = 0;
  long skipped_ = 0;
};

}  // namespace

int run_import(const Invocation& invocation, CliEnvironment& environment) {
  ImportSource source = open_source(environment.files, invocation.operands[0]);
  const std::vector<ImportRow> rows = read_rows(source);
  const bool force = invocation.has("--force");
  CliList list(environment, invocation.list_path);
  std::unordered_set<std::string> on_list;
  if (force) {
    list.require_existing();
  } else {
    list.hold_exclusive_lock();  // no other process adds between the scan and the appends
    list.make_end_whole();       // else the scan would stop at a part of a record
    on_list = numbers_on_list(list, rows);
  }
  RowAppender appender(environment, source.name, std::move(on_list), force);
  for (const ImportRow& row : rows) appender.append(list, row);
  environment.err << "dialguard: import: " << appender.tally() << '\n';
  return appender.any_skipped() ? cli_status::kNo : cli_status::kYes;
}

}  // namespace dg
