#pragma once
#include <cstddef>
#include <string>

namespace dg {

// The lengths an entry may have: a line of the list holds at most 255
// characters, and a number is exactly 10.
inline constexpr std::size_t kMaxLineLength = 255;
inline constexpr std::size_t kPhoneNumberLength = 10;

// One entry of the phone list, in its stored order.
struct PhoneRecord {
  std::string number;     // 10 characters as typed
  std::string real_name;  // 0 to 255 printable characters
  std::string handle;     // 0 to 255 printable characters
  friend bool operator==(const PhoneRecord&, const PhoneRecord&) = default;
};

}  // namespace dg
