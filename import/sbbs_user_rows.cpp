/*
 * Walks a user base record by record and gives each active user as a checked list record. next
 * loops over read_record, cuts the record at its TABs, passes over slots without an active user
 * and hands the rest to entered_record. A fault in the file's layout ends the import with
 * CsvFormatError, while a user that cannot be stored raises BadRow with its fields written out as
 * CSV. The slot number and offset advance with every record read, so they count the passed-over
 * slots too.
 */
#include "import/sbbs_user_rows.h"

#include <charconv>
#include <vector>

#include "base/number_digits.h"
#include "import/rejects_file.h"
#include "interchange/csv_reader.h"

namespace dg {

namespace {

constexpr char kPadding = 0x03;  // ETX
constexpr std::size_t kNumberField = 0;
constexpr std::size_t kAliasField = 1;
constexpr std::size_t kNameField = 2;
constexpr std::size_t kPhoneField = 11;
constexpr std::size_t kFlagsField = 16;
constexpr unsigned long kDeleted = 1UL << 0;
constexpr unsigned long kInactive = 1UL << 6;

// Only padding at the end goes; an ETX with text after it stays.
std::string_view without_padding(std::string_view text) {
  while (!text.empty() && text.back() == kPadding) text.remove_suffix(1);
  return text;
}

// The list has at least one entry, even for a record without a TAB. The views point into the
// record's buffer and hold only until the next record is read.
std::vector<std::string_view> fields_of(std::string_view record) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = record.find('\t');
    fields.push_back(without_padding(record.substr(0, tab)));
    if (tab == std::string_view::npos) break;
    record.remove_prefix(tab + 1);
  }
  return fields;
}

std::optional<unsigned long> hexadecimal(std::string_view text) {
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be hexadecimal: "41" gives 65, which has bits 0 and 6 set, but "4g" gives
  // nothing.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

SbbsUserRows::SbbsUserRows(ByteSource& source, const ImportSettings& settings)
    : source_(source), settings_(settings) {}

// The next record into record_; false at the end of the file.
bool SbbsUserRows::read_record() {
  std::size_t got = 0;
  while (got < kRecordBytes) {
    // A read may bring fewer bytes than asked for, so the record is filled until it is whole or
    // the source ends.
    const std::size_t more = source_.read(record_.data() + got, kRecordBytes - got);
    if (more == 0) break;
    got += more;
  }
  if (got == 0) return false;
  ++slot_;
  offset_ += got;
  // A file of 2,400 bytes gives two records, then fails on record 3 with 400 bytes.
  if (got < kRecordBytes) {
    throw CsvFormatError(slot_, "the record is " + std::to_string(got) +
                                    " bytes, not 1,000: the file is not a whole user base (user.tab)");
  }
  if (record_.back() != '\n') {
    throw CsvFormatError(slot_,
                         "the record does not end in a line feed at its 1,000th byte: "
                         "the file is not a user base (user.tab)");
  }
  return true;
}

void SbbsUserRows::refuse(const ImportRow& row, std::string reason, const std::vector<std::string_view>& fields) {
  BadRow bad(row.line, row.label, std::move(reason));
  // read_record has already moved offset_ past this record: record 3 lies at 2,000 to 3,000.
  bad.begin = offset_ - kRecordBytes;
  bad.end = offset_;
  const auto field = [&](std::size_t i) {
    // A record refused for too few fields may lack some of these; they become empty CSV fields.
    const std::string_view text = i < fields.size() ? fields[i] : std::string_view();
    return csv_field(settings_.encoding == TextEncoding::kCp437 ? shown(text, OutputForm::kUtf8)
                                                                : bytes_as_utf8(text, settings_.encoding));
  };
  // The alias stands in for an empty real name here as in a direct import.
  const std::size_t name = kNameField < fields.size() && fields[kNameField].empty() ? kAliasField : kNameField;
  // The order must match the header text that rejects_header gives.
  bad.as_csv = field(kNumberField) + "," + field(kPhoneField) + "," + field(name) + "," + field(kAliasField);
  throw bad;
}

bool SbbsUserRows::next(ImportRow& row) {
  for (;;) {
    if (!read_record()) return false;
    // The line feed is left out, or it would stand behind the padding and keep it from being
    // stripped.
    const std::vector<std::string_view> fields = fields_of(std::string_view(record_.data(), kRecordBytes - 1));
    const std::string_view user = fields[kNumberField];
    row.line = slot_;
    row.label = all_digits(user) ? "user " + std::string(user) : "record " + std::to_string(slot_);
    row.changes = {};
    // A record of padding alone comes down to one empty field. This stands before the count of
    // fields, which would refuse it.
    if (fields.size() == 1 && fields[0].empty()) continue;  // a slot never used
    if (fields.size() <= kFlagsField) {
      refuse(row, "the record has " + std::to_string(fields.size()) + " fields, not the 17 or more of a user",
             fields);
    }
    // Empty flags count as 0, an active user.
    const std::optional<unsigned long> flags =
        fields[kFlagsField].empty() ? std::optional<unsigned long>(0) : hexadecimal(fields[kFlagsField]);
    if (!flags) refuse(row, "the flags (field 16) are not hexadecimal", fields);
    // Tested before the user number and phone, so that a deleted user with a bad phone is passed
    // over, not refused.
    if ((*flags & (kDeleted | kInactive)) != 0) continue;
    if (!all_digits(user)) refuse(row, "the user number (field 0) is not a number", fields);
    // The digits are taken here whether or not settings_.digits is set.
    const std::string number = number_digits(fields[kPhoneField]);
    if (number.size() != 10) {
      refuse(row, "the phone has " + std::to_string(number.size()) + " digits, not 10", fields);
    }
    const std::string_view alias = fields[kAliasField];
    const std::string_view name = fields[kNameField].empty() ? alias : fields[kNameField];
    const PhoneRecord entered{number, std::string(name), std::string(alias)};
    if (auto refusal = entered_record(entered, settings_.encoding, row.record,
                                      settings_.transliterate ? &row.changes : nullptr, true)) {
      refuse(row, std::move(refusal->reason), fields);
    }
    return true;
  }
}

}  // namespace dg
