#pragma once
// The lengths an entry may have: a line of the list holds at most 255
// characters, and a number is exactly 10. Keyboard entry and the store
// both hold to them.
#include <cstddef>

namespace dg {

inline constexpr std::size_t kMaxLineLength = 255;
inline constexpr std::size_t kPhoneNumberLength = 10;

}  // namespace dg
