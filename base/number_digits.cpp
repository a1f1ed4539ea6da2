#include "base/number_digits.h"

namespace dg {

std::string number_digits(std::string_view number) {
  std::string digits;
  for (char c : number) {
    if (is_number_digit(c)) digits += c;
  }
  return digits;
}

namespace {

// The position of the next digit in text at or after position.
std::size_t next_digit(std::string_view text, std::size_t position) {
  while (position < text.size() && !is_number_digit(text[position])) ++position;
  return position;
}

}  // namespace

bool same_digits(std::string_view a, std::string_view b) {
  std::size_t i = next_digit(a, 0);
  std::size_t j = next_digit(b, 0);
  while (i < a.size() && j < b.size()) {
    if (a[i] != b[j]) return false;
    i = next_digit(a, i + 1);
    j = next_digit(b, j + 1);
  }
  return i == a.size() && j == b.size();
}

}  // namespace dg
