/*
 * Words the reason why a typed number matched no record. The constructor keeps the typed length
 * and the digits, the scan counts records that agree in digits only, and note() turns the three
 * into a sentence.
 */
#include "cli/unheld_number.h"

#include "base/field_lengths.h"

// has_note() tests the header's own constant and note() this one; were they to differ, has_note()
// could promise a note that note() does not give.
static_assert(dg::UnheldNumber::kNumberLength == dg::kPhoneNumberLength);
#include "base/number_digits.h"

namespace dg {

UnheldNumber::UnheldNumber(std::string_view typed) : length_(typed.size()), digits_(number_digits(typed)) {}

std::optional<std::string> UnheldNumber::note(std::string_view command, std::string_view shown) const {
  const std::string quoted = "'" + std::string(shown) + "'";
  const std::string by_digits = std::string(command) + " --digits " + std::string(shown);
  if (same_digits_ != 0) {
    return std::string(command) + ": no record holds " + quoted + " as written, but " +
           (same_digits_ == 1 ? "1 holds its digits" : std::to_string(same_digits_) + " hold its digits") + " (" +
           by_digits + " compares the digits alone)";
  }
  // Ten characters and no record with the same digits: the number is simply not there.
  if (length_ == kPhoneNumberLength) return std::nullopt;
  std::string text = std::string(command) + ": " + quoted + " is " + std::to_string(length_) +
                     (length_ == 1 ? " character" : " characters") +
                     ", but every number on the list is 10, so no record can hold it";
  // "555-010-1234" has 12 characters but 10 digits, so --digits is suggested; "555-0101" has 7
  // digits and gets no such hint.
  if (digits_.size() == kPhoneNumberLength) text += " (" + by_digits + " compares the digits alone)";
  return text;
}

}  // namespace dg
