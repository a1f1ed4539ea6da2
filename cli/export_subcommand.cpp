#include <array>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "cli/subcommands.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_messages.h"
#include "cli_run/cli_output.h"
#include "cli_run/cli_text.h"
#include "interchange/record_output.h"
#include "platform/raised_error.h"
#include "store/list/plain_scan.h"

namespace dg {

namespace {

// A spreadsheet program goes by a file's name: a workbook called a.csv
// opens as garbled text. Warned of, not refused: the name is the sysop's.
void warn_of_other_extension(const std::string& path, std::ostream& err) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  if (same_ignoring_ascii_case(extension, ".xlsx")) return;
  tell(err, "warning: export --format xlsx writes a workbook, but " + std::string(shown_path(path)) +
                (extension.empty() ? " has no .xlsx ending" : " ends in '" + extension + "', not '.xlsx'") +
                ", so a spreadsheet program may not open it as one");
}

// The workbook: the header row, then a row of text cells for each record,
// each field as the UTF-8 export gives it. It goes to its output once
// whole (cli_output.h); a failure part way leaves whatever was there before.
int export_xlsx(const Invocation& invocation, CliEnvironment& environment) {
  if (environment.spreadsheets == nullptr) throw trouble("export --format xlsx: no spreadsheet library here");
  CliList list(environment, invocation.list_path);
  const CliBans bans(environment, invocation, list.path());
  CliOutput output(environment, invocation.value_of("--output"),
                   files_kept_off(environment, list.path(), bans.path()));
  if (!output.to_standard_output()) warn_of_other_extension(output.path(), environment.err);
  std::unique_ptr<SpreadsheetFile> workbook;
  try {
    workbook = environment.spreadsheets->create();
  } catch (const RaisedError& error) {
    throw error_failure(error);
  }
  const std::array<std::string_view, 3> header{kCsvHeader.number, kCsvHeader.real_name, kCsvHeader.handle};
  workbook->add_row(header);
  std::array<std::string, 3> cells;
  list.scan([&](const PhoneRecord& record) {
    cells[0] = shown(record.number, OutputForm::kUtf8);
    cells[1] = shown(record.real_name, OutputForm::kUtf8);
    cells[2] = shown(record.handle, OutputForm::kUtf8);
    const std::array<std::string_view, 3> row{cells[0], cells[1], cells[2]};
    workbook->add_row(row);
    return true;
  });
  try {
    workbook->finish(output.file());
  } catch (const RaisedError& error) {
    throw file_failure(output.to_standard_output() ? "standard output" : output.path(), error);
  }
  output.finish();
  return cli_status::kDone;
}

// An output stream that appends to a text, which keeps its room from one
// use to the next: fresh memory for every chunk's rows would cost more
// than making them.
class AppendingBuffer final : public std::streambuf {
 public:
  explicit AppendingBuffer(std::string& text) : text_(text) {}

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    text_.append(bytes, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) text_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  std::string& text_;
};

// The rows of a large list's plain records made on every core, a chunk a
// thread, by a RecordOutput of the export's own format and options, so
// that they are the bytes the export writes anyway.
class RowsWalker final : public ChunkWalker {
 public:
  RowsWalker(RecordFormat format, OutputForm form, bool spreadsheet_safe, RecordOutput& output)
      : format_(format), form_(form), spreadsheet_safe_(spreadsheet_safe), output_(output) {}

  void make_slots(std::size_t chunks) override { rows_.assign(chunks, std::string()); }

  Walked walk(std::size_t chunk, const char* begin, const char* end, std::uint64_t) override {
    std::size_t records = 0;
    const char* at = begin;
    try {
      rows_[chunk] = room_taken();
      // CSV and TSV rows are no longer than their records; JSON's are.
      const auto bytes = static_cast<std::size_t>(end - begin);
      rows_[chunk].reserve(format_ == RecordFormat::kJson ? 2 * bytes : bytes + 64);
      AppendingBuffer buffer(rows_[chunk]);
      std::ostream rows(&buffer);
      RecordOutput output(rows, format_, form_);
      if (spreadsheet_safe_) output.prefix_formula_starts();
      RecordView batch[512];
      while (at < end) {
        const auto [plain_end, plain_records] = output.write_plain_bytes({at, static_cast<std::size_t>(end - at)});
        if (plain_records != 0) {
          at = plain_end;
          records += plain_records;
          continue;
        }
        const PlainTakeStop taken = take_plain_records(at, end, batch, std::size(batch));
        if (taken.taken == 0) break;
        output.write_buffered({batch, taken.taken});
        at = taken.at;
        records += taken.taken;
      }
      output.flush();
    } catch (const std::bad_alloc&) {
      rows_[chunk].clear();  // the reader makes these rows instead
      return Walked{begin, 0};
    }
    return Walked{at, records};
  }

  bool take(std::size_t chunk, std::uint64_t, std::size_t) override {
    output_.write_made_rows(rows_[chunk]);
    rows_[chunk].clear();
    const std::lock_guard<std::mutex> lock(room_mutex_);
    room_.push_back(std::move(rows_[chunk]));
    return true;
  }

 private:
  RecordFormat format_;
  OutputForm form_;
  bool spreadsheet_safe_;
  RecordOutput& output_;
  std::vector<std::string> rows_;
  // Texts whose rows have been written, kept for their room: the chunks
  // are taken as they are done, so a few serve the whole list.
  std::mutex room_mutex_;
  std::vector<std::string> room_;

  std::string room_taken() {
    const std::lock_guard<std::mutex> lock(room_mutex_);
    if (room_.empty()) return {};
    std::string text = std::move(room_.back());
    room_.pop_back();
    return text;
  }
};

// How far one chunked pass of export goes at most: the rows of chunks done
// before the ones ahead of them are held until those are.
constexpr ChunkedPassReach kExportReach{kChunkedPassThreshold, std::uint64_t{1024} << 20};

}  // namespace

int run_export(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  const std::string format_name = invocation.value_of("--format", "csv");
  const bool to_file = invocation.values.count("--output") != 0;
  if (format_name == "xlsx") {
    if (!to_file || invocation.value_of("--output").empty())
      throw usage_failure("export --format xlsx writes a file: --output FILE");
    if (invocation.has("--bom") || invocation.has("--spreadsheet-safe") ||
        invocation.values.count("--encoding") != 0) {
      throw usage_failure(
          "export --format xlsx holds every cell as text already: no --bom, --spreadsheet-safe "
          "or --encoding");
    }
    return export_xlsx(invocation, environment);
  }
  if (to_file) throw usage_failure("export --output is for --format xlsx; other formats go to standard output");
  if (invocation.has("--bom") && text.encoding() == TextEncoding::kCp437) {
    throw usage_failure("export --bom marks UTF-8, not --encoding cp437");
  }
  const RecordFormat format = *record_format_named(format_name);
  // JSON text never begins with one (RFC 8259): its readers refuse it.
  if (invocation.has("--bom") && format == RecordFormat::kJson) {
    throw usage_failure("export --bom is for CSV and TSV, not --format json");
  }
  if (invocation.has("--spreadsheet-safe") && format == RecordFormat::kJson) {
    throw usage_failure("export --spreadsheet-safe is for CSV and TSV, not --format json");
  }
  CliList list(environment, invocation.list_path);
  RecordOutput output(environment.out, format, text.out());
  if (invocation.has("--bom")) output.byte_order_mark();
  if (invocation.has("--spreadsheet-safe")) output.prefix_formula_starts();
  output.header();
  // On a failure what is still pending is dropped: a short list's failed
  // export writes nothing, a long one's stops after whole rows. Rows are
  // made from the records where they lie in the read buffer, plain CSV
  // straight from its bytes; a large list's plain records on every core.
  RowsWalker walker(format, text.out(), invocation.has("--spreadsheet-safe"), output);
  list.scan_walking(
      walker, [](std::uint64_t) {},
      [&](std::string_view bytes) {
        const auto [at, records] = output.write_plain_bytes(bytes);
        return CliList::BytesTaken{at, records};
      },
      [&](std::span<const RecordView> records) {
        output.write_buffered(records);
        return true;
      },
      [&](const RecordView& record) {
        output.write(record);
        return true;
      },
      kExportReach);
  output.flush();
  return cli_status::kDone;
}

}  // namespace dg
