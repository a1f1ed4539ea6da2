/*
 * Turns CSV text into checked list records, one row for each call of next. The first call settles
 * the column plan, from the header row or by plain order. Every call then starts a row, gathers
 * its three fields through the plan, settles their encoding and hands them to entered_record. A
 * row that fails at any step leaves through refuse, which finishes the row before it throws, so
 * that the caller can simply call next again. With a header, rejects_header has its place only
 * after that first call.
 */
#include "import/import_rows.h"

#include <algorithm>

#include "base/field_lengths.h"
#include "base/number_digits.h"
#include "interchange/entry_rules.h"

namespace dg {

namespace {

std::string ordinal(std::size_t n) {
  // The tens digit is tested first because 11, 12 and 13 take "th": 12 gives "12th", but 22 gives
  // "22nd" and 112 "112th".
  const char* suffix = n % 100 / 10 == 1 ? "th"
                       : n % 10 == 1     ? "st"
                       : n % 10 == 2     ? "nd"
                       : n % 10 == 3     ? "rd"
                                         : "th";
  return std::to_string(n) + suffix;
}

}  // namespace

void take_off_spreadsheet_prefix(std::string& field) {
  // The index of the first other character is also the count of leading apostrophes. ''=1 becomes
  // '=1, while 'abc and a field of apostrophes alone stay as they are.
  const std::size_t quotes = field.find_first_not_of('\'');
  if (quotes == 0 || quotes == std::string::npos) return;
  const char first = field[quotes];
  if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r')
    field.erase(0, 1);
}

// Without a header the first row is data, so the separator is not taken from it: a comma is used
// unless one was given.
ImportRows::ImportRows(ByteSource& source, const ImportSettings& settings)
    : settings_(settings),
      reader_(
          source,
          settings.encoding == TextEncoding::kUtf8 || settings.utf8_where_it_reads ? CharacterCount::kUtf8
                                                                                   : CharacterCount::kBytes,
          settings.header || settings.separator != CsvReader::kSeparatorOfFirstRow ? settings.separator : ',') {}

void ImportRows::read_fields(ImportRow& row) {
  // fields_ outlives the row, so its strings cannot tell whether a column was present; these flags
  // can.
  std::array<bool, kImportFields> found{};
  std::size_t column = 0;
  for (;; ++column) {
    const std::optional<ImportField> field = plan_->field_at(column);
    // A field past the header's columns is kept to see whether it is empty.
    std::string* into = field                      ? &fields_[static_cast<std::size_t>(*field)]
                        : column >= plan_->width() ? &past_header_
                                                   : nullptr;
    // At the end of the row column equals the number of fields read, which the checks after the
    // loop rely on.
    if (!reader_.next_field(into, field ? field_words(*field) : "a field")) break;
    if (column == 0 && plan_->first_is_problem()) after_problem_ = reader_.position();
    if (field && settings_.spreadsheet_safe) take_off_spreadsheet_prefix(*into);
    if (field) found[static_cast<std::size_t>(*field)] = true;
    // An empty extra field, as a trailing separator makes, is let through. Without a header the
    // count after the loop refuses the row instead.
    if (!field && column >= plan_->width() && !past_header_.empty() && !plan_->exact_width()) {
      // Else its text would be lost, and the fields before it were likely
      // shifted by a comma outside double quotes ("Lee, Ann").
      refuse(row,
             "the " + ordinal(column + 1) + " field holds text, but the header names " +
                 std::to_string(plan_->width()) + " columns (a comma outside double quotes?)",
             column + 1);
    }
  }
  if (plan_->exact_width() && column != kImportFields) {
    refuse(row, "3 fields expected, " + std::to_string(column) + " found", 0);
  }
  for (std::size_t i = 0; i < kImportFields; ++i) {
    if (found[i]) continue;
    const auto field = static_cast<ImportField>(i);
    // substr(4) drops "the " from the words: a row of one field may give "no real name (the 2nd
    // column); the row has 1 field".
    refuse(row,
           "no " + std::string(field_words(field)).substr(4) + " (the " + ordinal(plan_->column_of(field) + 1) +
               " column); the row has " + std::to_string(column) + (column == 1 ? " field" : " fields"),
           plan_->column_of(field) + 1);
  }
}

void ImportRows::refuse(const ImportRow& row, std::string reason, std::size_t column,
                        std::optional<LikelyEncoding> not_utf8) {
  // The rest of the row is read first, since its end is needed below and the next call must start
  // on the row after it.
  reader_.finish_row();
  BadRow bad(row.line, row.label, std::move(reason), column);
  // Zero (no problem column) and a position at the row's end both fall back to the whole row. For
  // a row at 100 to 160 whose second field begins at 120, the span is 120 to 160.
  bad.begin = after_problem_ > reader_.row_begin() && after_problem_ < reader_.row_end() ? after_problem_
                                                                                         : reader_.row_begin();
  bad.end = reader_.row_end();
  bad.not_utf8 = not_utf8;
  bad.ten_digits_within = ten_digits_within_;
  throw bad;
}

ImportRowSource::RejectsHeader ImportRows::rejects_header() const {
  if (settings_.header) return header_;
  const std::string sep(1, reader_.separator());
  return {0, 0, "number" + sep + "real_name" + sep + "handle", reader_.separator()};
}

bool ImportRows::next(ImportRow& row) {
  if (!plan_) {
    if (!settings_.header) {
      plan_ = ColumnPlan::in_order();
    } else {
      if (!reader_.start_row()) return false;
      std::uint64_t after_first = 0;
      plan_ = ColumnPlan::from_header(reader_, settings_.names, &after_first);
      reader_.finish_row();
      header_.begin = plan_->first_is_problem() ? after_first : reader_.row_begin();
      header_.end = reader_.row_end();
      header_.separator = reader_.separator();
    }
  }
  if (!reader_.start_row()) return false;
  row.line = reader_.row_line();
  // Both are cleared before anything can refuse this row, as refuse copies them into the BadRow.
  after_problem_ = 0;
  ten_digits_within_ = false;
  row.label = "line " + std::to_string(row.line);
  row.changes = {};
  try {
    read_fields(row);
  } catch (const CsvFormatError& error) {
    // Malformed CSV within a row costs that row alone. A BadRow thrown by read_fields is not a
    // CsvFormatError and passes this handler untouched.
    refuse(row, error.reason(), error.column());
  }
  std::string& number = fields_[static_cast<std::size_t>(ImportField::kNumber)];
  if (settings_.digits) {
    number = number_digits(number);
    if (number.size() != 10) {
      refuse(row, "the number has " + std::to_string(number.size()) + " digits, not 10",
             plan_->column_of(ImportField::kNumber) + 1);
    }
  }
  const PhoneRecord entered{std::move(number), std::move(fields_[1]), std::move(fields_[2])};
  // One encoding serves the whole row: a single text that is not UTF-8 puts all three back to the
  // encoding set.
  const TextEncoding encoding = settings_.utf8_where_it_reads && reads_as_utf8(entered.number) &&
                                        reads_as_utf8(entered.real_name) && reads_as_utf8(entered.handle)
                                    ? TextEncoding::kUtf8
                                    : settings_.encoding;
  if (auto refusal =
          entered_record(entered, encoding, row.record, settings_.transliterate ? &row.changes : nullptr, false)) {
    // The cast needs RecordField and ImportField to list their fields in the same order.
    const ImportField field = static_cast<ImportField>(refusal->field);
    const std::string& text = refusal->field == RecordField::kNumber     ? entered.number
                              : refusal->field == RecordField::kRealName ? entered.real_name
                                                                         : entered.handle;
    std::optional<LikelyEncoding> not_utf8;
    if (encoding == TextEncoding::kUtf8 && !reads_as_utf8(text)) not_utf8 = likely_encoding(text);
    // Set before refuse, which reads it: "(555) 123-4567", if refused, is marked as holding ten
    // digits.
    ten_digits_within_ = refusal->field == RecordField::kNumber && !settings_.digits &&
                         number_digits(entered.number).size() == kPhoneNumberLength;
    refuse(row, std::move(refusal->reason), plan_->column_of(field) + 1, not_utf8);
  }
  return true;
}

}  // namespace dg
