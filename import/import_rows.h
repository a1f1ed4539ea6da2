#pragma once
// The rows of a CSV import, one at a time: read by their columns,
// converted to the list's bytes and checked as every entered record is
// (entry_rules.h). Holds one row, whatever the size of the input.
#include <array>
#include <optional>
#include <string>

#include "import/import_columns.h"
#include "import/import_row_source.h"
#include "interchange/byte_source.h"
#include "interchange/csv_reader.h"
#include "interchange/text_encoding.h"

namespace dg {

struct ImportSettings {
  TextEncoding encoding = TextEncoding::kUtf8;
  ColumnNames names;              // looked for in the header row
  bool header = true;             // false: no header row, the three columns in order
  bool digits = false;            // the number's digits alone, exactly 10 of them
  bool transliterate = false;     // the nearest text for characters code page 437 lacks
  bool spreadsheet_safe = false;  // an apostrophe before = + - @ TAB CR taken off
  // No encoding named and none from the locale (a BBS event): a row whose
  // texts are well-formed UTF-8 is read as UTF-8, any other as the list's
  // bytes (encoding, code page 437).
  bool utf8_where_it_reads = false;
  // Between fields: ',', ';', TAB or '|'; the header row's own unless given.
  char separator = CsvReader::kSeparatorOfFirstRow;
};

// A field as export --spreadsheet-safe wrote it, back as it was: one
// apostrophe taken off the front of a field that is apostrophes and then
// one of = + - @ TAB CR.
void take_off_spreadsheet_prefix(std::string& field);

class ImportRows final : public ImportRowSource {
 public:
  ImportRows(ByteSource& source, const ImportSettings& settings);
  // A row that is malformed CSV, lacks a column or holds a record that
  // cannot be stored raises BadRow naming its line and column; a header
  // without the columns CsvFormatError.
  bool next(ImportRow& row) override;
  RejectsHeader rejects_header() const override;

 private:
  void read_fields(ImportRow& row);
  [[noreturn]] void refuse(const ImportRow& row, std::string reason, std::size_t column,
                           std::optional<LikelyEncoding> not_utf8 = std::nullopt);

  ImportSettings settings_;
  CsvReader reader_;
  std::optional<ColumnPlan> plan_;  // once the header has been read
  RejectsHeader header_;
  std::array<std::string, kImportFields> fields_;
  std::string past_header_;  // a field past the header's columns
  // Where the current row's fields after the first begin: a rejects file's
  // own "problem" column is not kept when its rows are rejected again.
  std::uint64_t after_problem_ = 0;
  bool ten_digits_within_ = false;  // for the row being refused
};

}  // namespace dg
