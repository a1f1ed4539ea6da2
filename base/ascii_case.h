#pragma once
// Letter case the DOS way: ASCII letters only. Bytes above 0x7F from a list
// or a disk written elsewhere stay as they are, whatever the locale says.
#include <cstddef>
#include <string_view>

namespace dg {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether a and b are the same text in any letter case (file names, commands).
constexpr bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace dg
