// Any bytes in the phone list give records or error 62: never a crash, a
// hang, another error or a read outside the buffer. The first input byte
// picks how the file hands out its bytes (a cap of 1 to 7 bytes per read,
// or none) and whether the end is tested before every field; the result
// must not depend on the cap. The same bytes read record by record, and
// in a scan for one number, must give the same records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/step_runner.h"
#include "platform/raised_error.h"
#include "store/field_reader.h"
#include "store/phone_list.h"
#include "tests/fakes/memory_file_system.h"

namespace {

// Transcripts mark the end of the data met inside a field, and records of
// another number, with texts no field can hold: an unquoted field holds no
// line end, a quoted one no double quote.
const std::string kPastEnd = "<62>\"\n";
const std::string kOther = "<other>\"\n";

std::vector<std::string> transcript(const std::string& bytes, std::size_t read_cap, bool test_end_per_field) {
  dg::testing::MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", bytes);
  disk.cap_reads(read_cap);
  dg::PhoneList list(disk);
  list.open_list_for_reading();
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
// cut short by the end of the data is dropped before the past-end mark. With a
// wanted number, a record of another number shows as the other-number mark.
std::vector<std::string> as_records(const std::vector<std::string>& fields, const std::string* wanted) {
  std::vector<std::string> records;
  std::size_t at = 0;
  for (; at + 3 <= fields.size() && fields[at] != kPastEnd && fields[at + 1] != kPastEnd && fields[at + 2] != kPastEnd;
       at += 3) {
    if (wanted && fields[at] != *wanted) {
      records.push_back(kOther);
    } else {
      records.insert(records.end(), fields.begin() + at, fields.begin() + at + 3);
    }
  }
  if (at < fields.size()) records.push_back(kPastEnd);
  return records;
}

std::vector<std::string> record_transcript(const std::string& bytes, std::size_t read_cap, const std::string* wanted) {
  dg::testing::MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", bytes);
  disk.cap_reads(read_cap);
  dg::PhoneList list(disk);
  dg::StepsAsOne steps;
  list.open_list_for_reading();
  std::vector<std::string> records;
  dg::PhoneRecord record;
  while (!list.list_at_end()) {
    try {
      if (wanted && !list.read_record_matching(record, *wanted, steps)) {
        records.push_back(kOther);
        continue;
      }
      if (!wanted) list.read_record(record, steps);
    } catch (const dg::RaisedError& error) {
      if (error.number() != dg::error_number::kInputPastEnd) __builtin_trap();
      records.push_back(kPastEnd);
      return records;
    }
    records.insert(records.end(), {record.number, record.real_name, record.handle});
  }
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t read_cap = data[0] & 7;
  const bool test_end_per_field = (data[0] & 8) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string> whole = transcript(bytes, 0, test_end_per_field);
  if (read_cap != 0 && transcript(bytes, read_cap, test_end_per_field) != whole) __builtin_trap();
  if (!test_end_per_field) {
    if (record_transcript(bytes, read_cap, nullptr) != as_records(whole, nullptr)) __builtin_trap();
    // Scan for the first record's number, or for one nobody has.
    const std::string wanted = whole.size() >= 3 && whole[0] != kPastEnd && (data[0] & 16) ? whole[0] : "5550101234";
    if (record_transcript(bytes, read_cap, &wanted) != as_records(whole, &wanted)) __builtin_trap();
  }
  return 0;
}
