// Any bytes in the phone list give records or error 62: never a crash, a
// hang, another error or a read outside the buffer. The first input byte
// picks how the file hands out its bytes (a cap per read from one byte to
// a few records, or none, so that refills end at every boundary), whether
// the end is tested before every field, and what the scans look for. The
// result must not depend on the cap. The same bytes read record by record,
// and scanned in bulk for a number, for its digits alone and for a Find
// query, must give the records that field reads and the filter's own rule
// give; the CSV rows export makes straight from plain bytes must be those
// records' rows; and every byte classifier must stop the bulk scanner, write
// the CSV rows and judge plain text as the plain loop does.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/number_digits.h"
#include "platform/linux/process/processor_features.h"
#include "platform/raised_error.h"
#include "platform/step_runner.h"
#include "store/list/chunked_pass.h"
#include "store/list/field_reader.h"
#include "store/list/phone_list.h"
#include "store/list/plain_csv.h"
#include "store/list/plain_scan.h"
#include "store/list/record_filter.h"
#include "tests/fakes/opened_list.h"

namespace {

// Transcripts mark the end of the data met inside a field, and records the
// filter refuses, with texts no field can hold: an unquoted field holds no
// line end, a quoted one no double quote.
const std::string kPastEnd = "<62>\"\n";
const std::string kOther = "<other>\"\n";

constexpr std::size_t kReadCaps[] = {0, 1, 2, 3, 7, 13, 64, 100};

std::vector<std::string> transcript(const std::string& bytes, std::size_t read_cap, bool test_end_per_field) {
  dg::testing::OpenedList opened(bytes, read_cap);
  dg::PhoneList& list = opened.list;
  std::vector<std::string> fields;
  std::string field;
  for (;;) {
    if ((test_end_per_field || fields.size() % 3 == 0) && list.list_at_end()) return fields;
    try {
      list.read_field(field);
    } catch (const dg::RaisedError& error) {
      if (error.number() != dg::error_number::kInputPastEnd) __builtin_trap();
      fields.push_back(kPastEnd);
      return fields;
    }
    // Every field read consumes at least one byte, and none is too long.
    if (field.size() > dg::kMaxFieldLength || fields.size() >= bytes.size()) __builtin_trap();
    fields.push_back(field);
  }
}

// The field transcript (end tested per record) as whole records: a record
// cut short by the end of the data is dropped before the past-end mark. With
// a filter, a record it refuses shows as the other mark.
std::vector<std::string> as_records(const std::vector<std::string>& fields, const dg::RecordFilter* filter) {
  std::vector<std::string> records;
  std::size_t at = 0;
  for (; at + 3 <= fields.size() && fields[at] != kPastEnd && fields[at + 1] != kPastEnd &&
         fields[at + 2] != kPastEnd;
       at += 3) {
    if (filter && !filter->accepts(fields[at], fields[at + 1], fields[at + 2])) {
      records.push_back(kOther);
    } else {
      records.insert(records.end(), fields.begin() + at, fields.begin() + at + 3);
    }
  }
  if (at < fields.size()) records.push_back(kPastEnd);
  return records;
}

void add_record(std::vector<std::string>& records, const dg::PhoneRecord& record) {
  records.insert(records.end(), {record.number, record.real_name, record.handle});
}

std::vector<std::string> record_transcript(const std::string& bytes, std::size_t read_cap) {
  dg::testing::OpenedList opened(bytes, read_cap);
  dg::PhoneList& list = opened.list;
  dg::StepsAsOne steps;
  std::vector<std::string> records;
  dg::PhoneRecord record;
  while (!list.list_at_end()) {
    try {
      list.read_record(record, steps);
    } catch (const dg::RaisedError& error) {
      if (error.number() != dg::error_number::kInputPastEnd) __builtin_trap();
      records.push_back(kPastEnd);
      return records;
    }
    add_record(records, record);
  }
  return records;
}

// The bulk scan as the commands make it, a turn of next_match at a time;
// with a shape, in chunked passes of that shape wherever the list allows.
std::vector<std::string> bulk_transcript(const std::string& bytes, std::size_t read_cap,
                                         const dg::RecordFilter& filter,
                                         const dg::ChunkedPassShape* shape = nullptr) {
  dg::testing::OpenedList opened(bytes, read_cap);
  dg::PhoneList& list = opened.list;
  if (shape) list.set_chunked_pass_shape(*shape);
  dg::StepsAsOne steps;
  std::vector<std::string> records;
  dg::PhoneRecord record;
  while (!list.list_at_end()) {
    try {
      const dg::PhoneList::Match match = list.next_match(filter, record, steps);
      records.insert(records.end(), match.passed_over, kOther);
      if (match.found) add_record(records, record);
    } catch (const dg::RaisedError& error) {
      if (error.number() != dg::error_number::kInputPastEnd) __builtin_trap();
      records.push_back(kPastEnd);
      return records;
    }
  }
  return records;
}

// Every view handed out in batches, those of the buffer and those read by
// fields, are the records.
std::vector<std::string> batch_transcript(const std::string& bytes, std::size_t read_cap) {
  dg::testing::OpenedList opened(bytes, read_cap);
  dg::PhoneList& list = opened.list;
  dg::StepsAsOne steps;
  std::vector<std::string> records;
  while (!list.list_at_end()) {
    try {
      for (const dg::RecordView& view : list.next_batch(steps).records) {
        records.insert(records.end(),
                       {std::string(view.number), std::string(view.real_name), std::string(view.handle)});
      }
    } catch (const dg::RaisedError& error) {
      if (error.number() != dg::error_number::kInputPastEnd) __builtin_trap();
      records.push_back(kPastEnd);
      return records;
    }
  }
  return records;
}

// A Find query taken from the data itself, so that it is found now and then.
std::string find_query(const std::vector<std::string>& whole, unsigned choice) {
  const bool has_record =
      whole.size() >= 3 && whole[0] != kPastEnd && whole[1] != kPastEnd && whole[2] != kPastEnd;
  if (!has_record) return choice % 2 ? "an" : "5";
  switch (choice) {
    case 0: return whole[1].substr(0, 3);                                                  // a name's start
    case 1: return whole[0].size() > 4 ? whole[0].substr(whole[0].size() - 4) : whole[0];  // a number's end
    case 2: return whole[2];                                                               // a whole handle
    default: return "zq";
  }
}

void compare_classifiers(const std::string& bytes, const std::vector<dg::RecordFilter>& filters) {
  std::vector<char> buffer(bytes.begin(), bytes.end());
  buffer.resize(bytes.size() + dg::kPlainScanPadding, 0);
  const char* begin = buffer.data();
  const char* end = begin + bytes.size();
  const std::string_view view(begin, bytes.size());
  std::vector<char> expected_rows(dg::plain_csv_room(view)), got_rows(dg::plain_csv_room(view));
  std::size_t expected_length = 0;
  const dg::PlainCsvStop expected_csv =
      dg::write_plain_csv_rows_with(dg::ByteClassifier::kPlainLoop, expected_rows.data(), view, expected_length);
  for (dg::ByteClassifier classifier :
       {dg::ByteClassifier::kSse2, dg::ByteClassifier::kAvx2, dg::ByteClassifier::kAvx512}) {
    if (!dg::classifier_available(classifier)) continue;
    for (const dg::RecordFilter& filter : filters) {
      const dg::PlainScanStop expected =
          dg::scan_plain_records_with(dg::ByteClassifier::kPlainLoop, begin, end, filter.prefilter());
      const dg::PlainScanStop got = dg::scan_plain_records_with(classifier, begin, end, filter.prefilter());
      if (got.at != expected.at || got.passed_over != expected.passed_over ||
          got.irregular_until != expected.irregular_until) {
        __builtin_trap();
      }
    }
    std::size_t got_length = 0;
    const dg::PlainCsvStop got_csv = dg::write_plain_csv_rows_with(classifier, got_rows.data(), view, got_length);
    if (got_csv.at != expected_csv.at || got_csv.records != expected_csv.records ||
        std::string_view(got_rows.data(), got_length) != std::string_view(expected_rows.data(), expected_length)) {
      __builtin_trap();
    }
    for (const auto& [a, b] : {std::pair{',', '"'}, std::pair{'"', '"'}, std::pair{'"', '\\'}}) {
      if (dg::plain_text_fits_with(classifier, begin, end, a, b) !=
          dg::plain_text_fits_with(dg::ByteClassifier::kPlainLoop, begin, end, a, b)) {
        __builtin_trap();
      }
    }
  }
}

// The CSV rows export makes straight from plain bytes are the rows of the
// records field reads give, as far as the rows go.
void compare_plain_csv_rows(const std::string& bytes, const std::vector<std::string>& records) {
  std::vector<char> buffer(bytes.begin(), bytes.end());
  buffer.resize(bytes.size() + dg::kPlainScanPadding, 0);
  const std::string_view view(buffer.data(), bytes.size());
  std::vector<char> rows(dg::plain_csv_room(view));
  std::size_t length = 0;
  const dg::PlainCsvStop stop = dg::write_plain_csv_rows(rows.data(), view, length);
  if (stop.records * 3 > records.size()) __builtin_trap();
  std::string expected;
  for (std::size_t i = 0; i < stop.records * 3; i += 3) {
    expected += records[i] + "," + records[i + 1] + "," + records[i + 2] + "\r\n";
  }
  if (std::string_view(rows.data(), length) != expected) __builtin_trap();
}

}  // namespace

// The classifiers the processor has, as the program asks at start-up.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  dg::choose_classifier_for(dg::processor_features());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t read_cap = kReadCaps[data[0] & 7];
  const bool test_end_per_field = (data[0] & 8) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string> whole = transcript(bytes, 0, test_end_per_field);
  if (read_cap != 0 && transcript(bytes, read_cap, test_end_per_field) != whole) __builtin_trap();
  if (test_end_per_field) return 0;
  if (record_transcript(bytes, read_cap) != as_records(whole, nullptr)) __builtin_trap();
  if (batch_transcript(bytes, read_cap) != as_records(whole, nullptr)) __builtin_trap();
  compare_plain_csv_rows(bytes, as_records(whole, nullptr));
  // Scan for the first record's number, or for one nobody has; for its
  // digits alone; and for a Find query.
  const bool first_number = whole.size() >= 3 && whole[0] != kPastEnd && (data[0] & 16);
  const std::string wanted = first_number ? whole[0] : "5550101234";
  const std::string digits = dg::number_digits(wanted).empty() ? "5550101234" : wanted;
  const std::vector<dg::RecordFilter> filters = {
      dg::RecordFilter::same_number(wanted),
      dg::RecordFilter::same_digits(digits),
      dg::RecordFilter::find(find_query(whole, (data[0] >> 5) & 3)),
  };
  // Chunk edges every byte up to every few records, on one thread or three.
  constexpr std::size_t kChunkSizes[] = {1, 2, 5, 16, 31, 64, 97, 250};
  const dg::ChunkedPassShape shape{kChunkSizes[(size * 7) % 8], (data[0] & 128) ? 3u : 1u};
  for (const dg::RecordFilter& filter : filters) {
    const std::vector<std::string> expected = as_records(whole, &filter);
    if (bulk_transcript(bytes, read_cap, filter) != expected) __builtin_trap();
    if (bulk_transcript(bytes, read_cap, filter, &shape) != expected) __builtin_trap();
  }
  compare_classifiers(bytes, filters);
  return 0;
}
