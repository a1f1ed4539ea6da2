#pragma once
// Equality of two short byte strings without a call into the library: the
// scans compare a ten-character number, or a short tagged text, once per
// record, and a call costs more than the comparison.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace dg {

inline bool same_bytes(const char* a, const char* b, std::size_t count) {
  if (count > 16) return std::memcmp(a, b, count) == 0;
  if (count >= 8) {
    // Two overlapping eight-byte loads per side cover 8 to 16 bytes.
    std::uint64_t a_head, a_tail, b_head, b_tail;
    std::memcpy(&a_head, a, 8);
    std::memcpy(&b_head, b, 8);
    std::memcpy(&a_tail, a + count - 8, 8);
    std::memcpy(&b_tail, b + count - 8, 8);
    return a_head == b_head && a_tail == b_tail;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

inline bool same_bytes(std::string_view a, std::string_view b) {
  return a.size() == b.size() && same_bytes(a.data(), b.data(), a.size());
}

}  // namespace dg
