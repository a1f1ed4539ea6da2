#pragma once
// What the Find command looks for: the digits typed, searched for in each
// record's number read on its digits alone (so "555-010-1234",
// "(555) 0101234" and "5550101234" are one number), and the whole text
// typed, searched for in the real name and the handle without regard to
// letter case. A record matches when either search hits. A query without
// digits searches names and handles only.
#include <string>
#include <string_view>

#include "store/phone_record.h"

namespace dg {

class FindQuery {
 public:
  explicit FindQuery(std::string_view typed);

  // Allocates nothing once the scratch text has grown to the longest
  // number seen, so a scan can call it for every record. Never fails.
  bool matches(const PhoneRecord& record);

  const std::string& digits() const { return digits_; }

 private:
  bool number_holds_digits(std::string_view number);

  std::string folded_text_;    // the text typed, letters in lower case
  std::string digits_;         // the digits typed, in order
  std::string number_digits_;  // scratch: the current number's digits
};

// True when haystack contains needle_folded, comparing ASCII letters
// without regard to case; needle_folded is already in lower case. An empty
// needle is contained in every text.
bool contains_ignoring_case(std::string_view haystack, std::string_view needle_folded);

}  // namespace dg
