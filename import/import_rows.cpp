#include "import/import_rows.h"

#include "interchange/entry_rules.h"
#include "store/number_digits.h"

namespace dg {

namespace {

std::string ordinal(std::size_t n) {
  const char* suffix = n % 100 / 10 == 1 ? "th"
                       : n % 10 == 1     ? "st"
                       : n % 10 == 2     ? "nd"
                       : n % 10 == 3     ? "rd"
                                         : "th";
  return std::to_string(n) + suffix;
}

}  // namespace

ImportRows::ImportRows(ByteSource& source, const ImportSettings& settings)
    : settings_(settings),
      reader_(source, settings.encoding == TextEncoding::kUtf8 ? CharacterCount::kUtf8 : CharacterCount::kBytes) {}

void ImportRows::read_fields(ImportRow& row) {
  std::array<bool, kImportFields> found{};
  std::size_t column = 0;
  for (;; ++column) {
    const std::optional<ImportField> field = plan_->field_at(column);
    // A field past the header's columns is kept to see whether it is empty.
    std::string* into = field                      ? &fields_[static_cast<std::size_t>(*field)]
                        : column >= plan_->width() ? &past_header_
                                                   : nullptr;
    if (!reader_.next_field(into, field ? field_words(*field) : "a field")) break;
    if (field) found[static_cast<std::size_t>(*field)] = true;
    if (!field && column >= plan_->width() && !past_header_.empty() && !plan_->exact_width()) {
      // Else its text would be lost, and the fields before it were likely
      // shifted by a comma outside double quotes ("Lee, Ann").
      throw CsvFormatError(row.line, "the " + ordinal(column + 1) + " field holds text, but the header names " +
                                         std::to_string(plan_->width()) +
                                         " columns (a comma outside double quotes?)");
    }
  }
  if (plan_->exact_width() && column != kImportFields) {
    throw CsvFormatError(row.line, "3 fields expected, " + std::to_string(column) + " found");
  }
  for (std::size_t i = 0; i < kImportFields; ++i) {
    if (found[i]) continue;
    const auto field = static_cast<ImportField>(i);
    throw CsvFormatError(row.line, "no " + std::string(field_words(field)).substr(4) + " (the " +
                                       ordinal(plan_->column_of(field) + 1) + " column); the row has " +
                                       std::to_string(column) + (column == 1 ? " field" : " fields"));
  }
}

bool ImportRows::next(ImportRow& row) {
  if (!plan_) {
    if (!settings_.header) {
      plan_ = ColumnPlan::in_order();
    } else {
      if (!reader_.start_row()) return false;
      plan_ = ColumnPlan::from_header(reader_, settings_.names);
    }
  }
  if (!reader_.start_row()) return false;
  row.line = reader_.row_line();
  read_fields(row);
  std::string& number = fields_[static_cast<std::size_t>(ImportField::kNumber)];
  if (settings_.digits) {
    number = number_digits(number);
    if (number.size() != 10) {
      throw CsvFormatError(row.line, "the number has " + std::to_string(number.size()) + " digits, not 10");
    }
  }
  const PhoneRecord entered{std::move(number), std::move(fields_[1]), std::move(fields_[2])};
  if (auto refusal = entered_record(entered, settings_.encoding, row.record))
    throw CsvFormatError(row.line, *refusal);
  return true;
}

}  // namespace dg
