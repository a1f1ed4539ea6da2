#pragma once
#include <string>

#include "base/field_lengths.h"

namespace dg {

// One entry of the phone list, in its stored order.
struct PhoneRecord {
  std::string number;     // 10 characters as typed
  std::string real_name;  // 0 to 255 printable characters
  std::string handle;     // 0 to 255 printable characters
  friend bool operator==(const PhoneRecord&, const PhoneRecord&) = default;
};

}  // namespace dg
