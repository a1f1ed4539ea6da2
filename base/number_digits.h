#pragma once
// Comparing phone numbers on their digits alone, whatever punctuation,
// blanks or letters they hold ("555-010-1234" and "5550101234" are the
// same digits). Used by the command line's check --digits and by Find.
#include <string>
#include <string_view>

namespace dg {

inline bool is_number_digit(char c) { return c >= '0' && c <= '9'; }

// The digits of number, in order, everything else dropped.
std::string number_digits(std::string_view number);

// Whether the two numbers hold the same digits in the same order. Two
// numbers without any digit compare equal. Allocates nothing.
bool same_digits(std::string_view a, std::string_view b);

}  // namespace dg
