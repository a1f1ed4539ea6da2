#pragma once
// Letter case in the list's code page 437: the ASCII letters and every
// letter the code page holds in both cases (Ç ç, Ü ü, É é, Ä ä, Å å, Æ æ,
// Ö ö, Ñ ñ, and the Greek Σ σ, Φ φ). A letter whose other case the code
// page lacks ('à' has no 'À') is its own fold. For Find, where a name typed
// in capitals finds it written in small letters.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dg {

namespace code_page_case_detail {

constexpr std::array<std::uint8_t, 256> lower_table() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  constexpr std::uint8_t kUpperLower[][2] = {
      {0x80, 0x87},  // Ç ç
      {0x9A, 0x81},  // Ü ü
      {0x90, 0x82},  // É é
      {0x8E, 0x84},  // Ä ä
      {0x8F, 0x86},  // Å å
      {0x92, 0x91},  // Æ æ
      {0x99, 0x94},  // Ö ö
      {0xA5, 0xA4},  // Ñ ñ
      {0xE4, 0xE5},  // Σ σ
      {0xE8, 0xED},  // Φ φ
  };
  for (const auto& pair : kUpperLower) table[pair[0]] = pair[1];
  return table;
}

inline constexpr std::array<std::uint8_t, 256> kLower = lower_table();

}  // namespace code_page_case_detail

// The byte's small letter, or the byte itself.
constexpr char code_page_lower(char c) {
  return static_cast<char>(code_page_case_detail::kLower[static_cast<std::uint8_t>(c)]);
}

// Whether a and b are the same text in any letter case (a record picked by
// its handle or real name).
constexpr bool same_ignoring_code_page_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (code_page_lower(a[i]) != code_page_lower(b[i])) return false;
  }
  return true;
}

// Whether a byte beyond ASCII is the small letter of another byte: a text
// holding one cannot be found by folding ASCII alone.
constexpr bool has_capital_beyond_ascii(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  if (byte < 0x80) return false;
  for (unsigned i = 0x80; i < 256; ++i) {
    if (i != byte && code_page_case_detail::kLower[i] == byte) return true;
  }
  return false;
}

}  // namespace dg
