/*
 * Reduces a typed number to its digits alone and throws before returning when their count is not
 * kPhoneNumberLength, so what a caller receives has the stored length.
 */
#include "cli/ten_digits.h"

#include "base/field_lengths.h"
#include "base/number_digits.h"
#include "cli_run/cli_failure.h"

namespace dg {

std::string ten_digits(std::string_view number, std::string_view where) {
  std::string digits = number_digits(number);
  if (digits.size() != kPhoneNumberLength) {
    throw trouble(std::string(where) + ": the number holds " + std::to_string(digits.size()) + " digits, not " +
                  std::to_string(kPhoneNumberLength) + "; nothing was stored");
  }
  return digits;
}

}  // namespace dg
