/*
 * Joins three fields into a record's bytes, the PhoneRecord overload through the other.
 */
#include "tests/fakes/stored_record.h"

namespace dg::testing {

std::string stored(std::string_view number, std::string_view real_name, std::string_view handle) {
  std::string bytes;
  for (std::string_view line : {number, real_name, handle}) {
    bytes.append(line);
    // Added after an empty field too, so three empty fields give six bytes.
    bytes.append("\r\n");
  }
  return bytes;
}

std::string stored(const PhoneRecord& record) { return stored(record.number, record.real_name, record.handle); }

}  // namespace dg::testing
