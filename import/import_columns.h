#pragma once
// Which columns of a CSV file hold the number, the real name and the
// handle: found by name in the header row (any order, any letter case,
// blanks around a name ignored, other columns passed over), or the first
// three in order for a file without a header.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "interchange/csv_reader.h"

namespace dg {

enum class ImportField : std::size_t { kNumber, kRealName, kHandle };
inline constexpr std::size_t kImportFields = 3;

// The header names looked for, in the order of ImportField.
struct ColumnNames {
  std::array<std::string, kImportFields> names{"number", "real_name", "handle"};
};

// The field's key in --columns and its words in messages.
std::string_view field_key(ImportField field);    // "real_name"
std::string_view field_words(ImportField field);  // "the real name"

// Reads --columns: comma-separated KEY=NAME pairs for any of the keys
// number, real_name and handle; a NAME in double quotes may hold commas.
// Answers why the text is not such a list, or nothing.
std::optional<std::string> parse_column_names(std::string_view text, ColumnNames& names);

class ColumnPlan {
 public:
  // A file without a header: exactly three columns, in order.
  static ColumnPlan in_order();
  // Reads the header row (the reader is at its start) and finds each name;
  // after_first (if not null) gets where its second column begins. Raises
  // CsvFormatError naming line 1 when a name is missing (with a hint when
  // the header holds another separator) or held by two columns.
  static ColumnPlan from_header(CsvReader& reader, const ColumnNames& names, std::uint64_t* after_first = nullptr);

  // The field column (from 0) holds, if any.
  std::optional<ImportField> field_at(std::size_t column) const;
  // The column that holds field.
  std::size_t column_of(ImportField field) const { return columns_[static_cast<std::size_t>(field)]; }
  // Whether every row must have exactly the three columns.
  bool exact_width() const { return exact_width_; }
  // How many columns the header names (3 without one): a field past them
  // that holds text has no column (a comma outside quotes moved it there).
  std::size_t width() const { return width_; }
  // Whether the first column is named "problem", as a rejects file's is.
  bool first_is_problem() const { return first_is_problem_; }

 private:
  std::array<std::size_t, kImportFields> columns_{0, 1, 2};
  bool exact_width_ = true;
  std::size_t width_ = kImportFields;
  bool first_is_problem_ = false;
};

}  // namespace dg
