#pragma once
// The lengths an entry may have: each field of the list (a number, a real
// name, a handle) holds at most 255 characters, and a number is exactly 10.
// Keyboard entry, the list's reader and writer and the command line's
// entry rules all hold to them.
#include <cstddef>

namespace dg {

inline constexpr std::size_t kMaxFieldLength = 255;
inline constexpr std::size_t kPhoneNumberLength = 10;

}  // namespace dg
