/*
 * Works out which column of a CSV source holds each import field. parse_column_names reads a list
 * of KEY=NAME pairs into ColumnNames, and ColumnPlan::from_header looks for those names in the
 * header row, noting the column where each was found. field_at then answers the reverse question,
 * from a column to its field. Names are matched without regard to ASCII case, and blanks around a
 * header's name do not count.
 */
#include "import/import_columns.h"

#include "base/ascii_case.h"

namespace dg {

namespace {

// The position here is the ImportField value, through casts both ways, so this order, that of
// kWords and that of the enum must agree.
constexpr std::array<std::string_view, kImportFields> kKeys{"number", "real_name", "handle"};
constexpr std::array<std::string_view, kImportFields> kWords{"the number", "the real name", "the handle"};

bool same_any_case(std::string_view a, std::string_view b) { return same_ignoring_ascii_case(a, b); }

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // The last position exists because a first was found: "  ab " gives first 2, last 3 and so a
  // length of 2.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<ImportField> field_of_key(std::string_view key) {
  for (std::size_t i = 0; i < kImportFields; ++i) {
    if (same_any_case(trimmed(key), kKeys[i])) return static_cast<ImportField>(i);
  }
  return std::nullopt;
}

// One NAME of --columns from at: up to the next comma, or in double quotes
// (a doubled quote standing for one). Leaves at after the comma, if any.
std::optional<std::string> column_name(std::string_view text, std::size_t& at, std::string& name) {
  name.clear();
  while (at < text.size() && text[at] == ' ') ++at;
  if (at < text.size() && text[at] == '"') {
    for (++at;; ++at) {
      if (at >= text.size()) return std::string("a quoted column name is not closed");
      // A quote ends the name only when no second quote follows it. In "a""b" the middle pair is
      // stepped over by one and adds a single quote, giving a"b, and the last quote breaks the
      // loop.
      if (text[at] == '"' && (at + 1 >= text.size() || text[at + 1] != '"')) break;
      if (text[at] == '"') ++at;
      name += text[at];
    }
    ++at;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at < text.size() && text[at] != ',') return std::string("text after a quoted column name");
  } else {
    const std::size_t comma = text.find(',', at);
    name = trimmed(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    at = comma == std::string_view::npos ? text.size() : comma;
  }
  if (at < text.size()) ++at;  // the comma
  // Refuses both number= and number="", since each leaves the name empty.
  if (name.empty()) return std::string("a column name is empty");
  return std::nullopt;
}

}  // namespace

std::string_view field_key(ImportField field) { return kKeys[static_cast<std::size_t>(field)]; }
std::string_view field_words(ImportField field) { return kWords[static_cast<std::size_t>(field)]; }

std::optional<std::string> parse_column_names(std::string_view text, ColumnNames& names) {
  std::size_t at = 0;
  std::string name;
  if (trimmed(text).empty()) return std::string("no column names given");
  while (at < text.size()) {
    const std::size_t equals = text.find('=', at);
    if (equals == std::string_view::npos) return "'" + std::string(trimmed(text.substr(at))) + "' is not KEY=NAME";
    const std::string_view key = text.substr(at, equals - at);
    const std::optional<ImportField> field = field_of_key(key);
    if (!field) {
      return "unknown column key '" + std::string(trimmed(key)) + "' (number, real_name or handle)";
    }
    at = equals + 1;
    if (auto problem = column_name(text, at, name)) return problem;
    // Only the keys given are replaced: number=Phone,handle=Nick leaves the real name's column as
    // the caller set it. A key given twice keeps its later name, and a problem further on leaves
    // the earlier changes in place.
    names.names[static_cast<std::size_t>(*field)] = name;
  }
  // Runs after the whole list is read, because a new name may also clash with one the text left
  // alone.
  for (std::size_t i = 0; i < kImportFields; ++i) {
    for (std::size_t j = i + 1; j < kImportFields; ++j) {
      if (same_any_case(names.names[i], names.names[j])) {
        return std::string(kKeys[i]) + " and " + std::string(kKeys[j]) + " name the same column";
      }
    }
  }
  return std::nullopt;
}

ColumnPlan ColumnPlan::in_order() { return ColumnPlan(); }

ColumnPlan ColumnPlan::from_header(CsvReader& reader, const ColumnNames& names, std::uint64_t* after_first) {
  // The largest size_t, which no real column reaches, marks a field not yet found.
  constexpr std::size_t kMissing = static_cast<std::size_t>(-1);
  ColumnPlan plan;
  plan.exact_width_ = false;
  plan.columns_.fill(kMissing);
  std::string header;
  std::string other_separator;  // one the header holds inside a name
  // The step sets width_ after each name, so it ends as the number of columns in the header.
  for (std::size_t column = 0; reader.next_field(&header, "a column name"); plan.width_ = ++column) {
    if (column == 0) {
      plan.first_is_problem_ = same_any_case(trimmed(header), "problem");
      if (after_first != nullptr) *after_first = reader.position();
    }
    // Remembers the first separator-like character inside a name, for the message below. Read with
    // a comma, the header number;real_name;handle is one single name, so no field is found and the
    // error can suggest --separator ';'.
    if (other_separator.empty()) {
      const std::size_t at = header.find_first_of(";\t|,");
      if (at != std::string::npos && header[at] != reader.separator()) other_separator = header.substr(at, 1);
    }
    for (std::size_t i = 0; i < kImportFields; ++i) {
      if (!same_any_case(trimmed(header), names.names[i])) continue;
      // Columns count from 0 here but from 1 in the message: a name found at 0 and again at 2 is
      // reported as (1 and 3).
      if (plan.columns_[i] != kMissing) {
        throw CsvFormatError(reader.row_line(), "two columns are named '" + names.names[i] + "' (" +
                                                    std::to_string(plan.columns_[i] + 1) + " and " +
                                                    std::to_string(column + 1) + ")");
      }
      plan.columns_[i] = column;
    }
  }
  for (std::size_t i = 0; i < kImportFields; ++i) {
    if (plan.columns_[i] != kMissing) continue;
    if (!other_separator.empty()) {
      const std::string shown = other_separator == "\t" ? "TAB" : "'" + other_separator + "'";
      throw CsvFormatError(reader.row_line(), "the header row has no column named '" + names.names[i] +
                                                  "'; its names are separated by " + shown + ": --separator " +
                                                  (other_separator == "\t" ? "tab" : shown) + " reads it");
    }
    throw CsvFormatError(reader.row_line(), "the header row has no column named '" + names.names[i] +
                                                "' (--columns " + std::string(kKeys[i]) +
                                                "=NAME names another; --no-header reads a file without one)");
  }
  // Each field has a column by now, since a missing one has raised an error.
  return plan;
}

// Gives nothing for a column that holds none of the fields, such as an extra one in the source.
std::optional<ImportField> ColumnPlan::field_at(std::size_t column) const {
  for (std::size_t i = 0; i < kImportFields; ++i) {
    if (columns_[i] == column) return static_cast<ImportField>(i);
  }
  return std::nullopt;
}

}  // namespace dg
