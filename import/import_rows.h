#pragma once
// The rows of an import, one at a time: read from CSV by their columns,
// converted to the list's bytes and checked as every entered record is
// (entry_rules.h). Holds one row, whatever the size of the input.
#include <array>
#include <optional>
#include <string>

#include "import/import_columns.h"
#include "interchange/byte_source.h"
#include "interchange/csv_reader.h"
#include "interchange/text_encoding.h"
#include "store/phone_record.h"

namespace dg {

struct ImportSettings {
  TextEncoding encoding = TextEncoding::kUtf8;
  ColumnNames names;    // looked for in the header row
  bool header = true;   // false: no header row, the three columns in order
  bool digits = false;  // the number's digits alone, exactly 10 of them
};

struct ImportRow {
  long line = 0;       // the line the row begins on
  PhoneRecord record;  // in the list's bytes
};

class ImportRows {
 public:
  ImportRows(ByteSource& source, const ImportSettings& settings);
  // Reads the next row into row; false at the end of the input. Raises
  // CsvFormatError naming the line of a malformed row, a missing column or
  // a record that cannot be stored; RaisedError when reading fails.
  bool next(ImportRow& row);

 private:
  void read_fields(ImportRow& row);

  ImportSettings settings_;
  CsvReader reader_;
  std::optional<ColumnPlan> plan_;  // once the header has been read
  std::array<std::string, kImportFields> fields_;
  std::string past_header_;  // a field past the header's columns
};

}  // namespace dg
