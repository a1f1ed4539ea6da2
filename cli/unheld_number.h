#pragma once
// Why a number looked for as written (check, remove, edit without
// --digits) matched no record, when the answer is not simply "nobody has
// it": every number the list holds is 10 characters, so one of another
// length can never match, and a punctuated one may be held as its digits.
// Said on standard error; the status stays that of "not found".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dg {

// Counts, during the scan, the records that hold the typed number's digits
// though not the number as written.
class UnheldNumber {
 public:
  static constexpr std::size_t kNumberLength = 10;  // as the list holds every number
  // typed: the number in the list's bytes, as it is compared.
  explicit UnheldNumber(std::string_view typed);
  // Whether the typed number is punctuated: check's scan then takes the
  // records with its digits too (a rewrite looks at every record anyway).
  bool looks_at_digits() const { return !digits_.empty() && digits_.size() != length_; }
  // The typed number's digits.
  const std::string& digits() const { return digits_; }
  // A record whose number holds the digits but is not typed.
  void saw_same_digits() { ++same_digits_; }
  // Whether note() has something to say (asked first, as quoting the
  // number may ask the locale).
  bool has_note() const { return same_digits_ != 0 || length_ != kNumberLength; }
  // The note for standard error once nothing matched ("check: ..."), or
  // nothing when nobody holds the number and nothing more is to be said.
  // shown: the number as messages quote it.
  std::optional<std::string> note(std::string_view command, std::string_view shown) const;

 private:
  std::size_t length_;
  std::string digits_;
  std::size_t same_digits_ = 0;
};

}  // namespace dg
