// Any bytes in the phone list give records or error 62: never a crash, a
// hang, another error or a read outside the buffer. The first input byte
// picks how the file hands out its bytes (a cap of 1 to 7 bytes per read,
// or none) and whether the end is tested before every field; the result
// must not depend on the cap.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/raised_error.h"
#include "store/field_reader.h"
#include "store/phone_list.h"
#include "tests/fakes/memory_file_system.h"

namespace {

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
      fields.push_back("<62>");
      return fields;
    }
    // Every field read consumes at least one byte, and none is too long.
    if (field.size() > dg::kMaxFieldLength || fields.size() >= bytes.size()) __builtin_trap();
    fields.push_back(field);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t read_cap = data[0] & 7;
  const bool test_end_per_field = (data[0] & 8) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<std::string> whole = transcript(bytes, 0, test_end_per_field);
  if (read_cap != 0 && transcript(bytes, read_cap, test_end_per_field) != whole) __builtin_trap();
  return 0;
}
