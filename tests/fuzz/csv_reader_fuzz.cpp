// Any bytes given to import's CSV reader give rows and CsvFormatErrors
// naming lines of the input, the reader going on past each: never a crash,
// a hang, another error, a kept field over 255 characters or a read outside
// the buffer. The first input
// byte picks how the source hands out its bytes (a cap of 1 to 7 bytes per
// read, or none), how characters are counted and whether the import reads
// a header, and the separator (a comma, ';', TAB, or the first row's);
// the result must not depend on the cap. Rows of three fields
// written out again as export writes them must read back the same, and the
// import's rows must be records the list can hold, each bad row refused
// alone with its bytes inside the input.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "import/import_rows.h"
#include "interchange/csv_reader.h"
#include "interchange/record_output.h"
#include "tests/fakes/capped_bytes.h"

namespace {

struct Transcript {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::pair<long, std::string>> errors;  // line and reason, in order
  bool operator==(const Transcript&) const = default;
};

long lines_in(const std::string& bytes) {
  long lines = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) ++lines;
  }
  return lines;
}

Transcript read_all(const std::string& bytes, std::size_t cap, dg::CharacterCount counting, char separator = ',') {
  dg::testing::CappedBytes source(bytes, cap);
  dg::CsvReader reader(source, counting, separator);
  Transcript transcript;
  for (;;) {
    try {
      if (!reader.start_row()) break;
      transcript.rows.emplace_back();
      std::string field;
      while (reader.next_field(&field)) {
        const std::size_t most = counting == dg::CharacterCount::kBytes ? 255 : 255 * 4;
        if (field.size() > most) __builtin_trap();
        transcript.rows.back().push_back(field);
      }
      if (transcript.rows.back().empty()) __builtin_trap();  // a row has a field at least
    } catch (const dg::CsvFormatError& error) {
      if (error.line() < 1 || error.line() > lines_in(bytes)) __builtin_trap();
      if (error.column() < 1) __builtin_trap();  // the reader names the field
      transcript.errors.emplace_back(error.line(), error.reason());
    }
  }
  return transcript;
}

// Rows of three fields written as export does, after its header row (so
// that no row can begin with what reads as a byte order mark).
void check_written_rows_read_back(const Transcript& transcript) {
  std::ostringstream out;
  dg::RecordOutput output(out, dg::RecordFormat::kCsv, dg::OutputForm::kBytes);
  output.header();
  std::vector<std::vector<std::string>> written = {{"number", "real_name", "handle"}};
  for (const auto& row : transcript.rows) {
    if (row.size() != 3) continue;
    output.write(dg::PhoneRecord{row[0], row[1], row[2]});
    written.push_back(row);
  }
  output.flush();
  const Transcript again = read_all(out.str(), 0, dg::CharacterCount::kBytes);
  if (!again.errors.empty() || again.rows != written) __builtin_trap();
}

void check_import_rows(const std::string& bytes, std::size_t cap, const dg::ImportSettings& settings) {
  dg::testing::CappedBytes source(bytes, cap);
  dg::ImportRows rows(source, settings);
  dg::ImportRow row;
  long last_line = 0;
  for (;;) {
    try {
      if (!rows.next(row)) break;
      if (row.line <= last_line || row.line > lines_in(bytes)) __builtin_trap();
      last_line = row.line;
      if (row.record.number.size() != 10) __builtin_trap();
      for (const std::string* field : {&row.record.number, &row.record.real_name, &row.record.handle}) {
        if (field->size() > 255) __builtin_trap();
        if (field->find_first_of("\r\n\x1a") != std::string::npos) __builtin_trap();
      }
    } catch (const dg::BadRow& bad) {
      if (bad.line() <= last_line || bad.line() > lines_in(bytes)) __builtin_trap();
      last_line = bad.line();
      if (bad.begin >= bad.end || bad.end > bytes.size()) __builtin_trap();
    } catch (const dg::CsvFormatError& error) {
      // the header: the file as a whole
      if (error.line() < 1 || error.line() > lines_in(bytes) || last_line != 0) __builtin_trap();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t cap = data[0] & 7;
  const auto counting = (data[0] & 8) != 0 ? dg::CharacterCount::kBytes : dg::CharacterCount::kUtf8;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The two high bits: a comma, the first row's separator, ';' or TAB.
  constexpr char kSeparators[] = {',', dg::CsvReader::kSeparatorOfFirstRow, ';', '\t'};
  const char separator = kSeparators[data[0] >> 6];
  const Transcript whole = read_all(bytes, 0, counting, separator);
  if (cap != 0 && read_all(bytes, cap, counting, separator) != whole) __builtin_trap();
  if (counting == dg::CharacterCount::kBytes && separator == ',') check_written_rows_read_back(whole);
  dg::ImportSettings settings;
  settings.encoding = counting == dg::CharacterCount::kBytes ? dg::TextEncoding::kCp437 : dg::TextEncoding::kUtf8;
  settings.header = (data[0] & 16) == 0;
  settings.digits = (data[0] & 32) != 0;
  settings.separator = separator;
  check_import_rows(bytes, cap, settings);
  return 0;
}
