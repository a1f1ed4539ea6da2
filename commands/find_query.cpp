/*
 * Tests records against a typed query, prepared once as lower-cased text and as its digits alone.
 * Each record is tried on its number's digits first, and on the two names only if that fails.
 */
#include "commands/find_query.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "store/number_digits.h"

namespace dg {

namespace {

constexpr std::size_t kUsualNumberLength = 16;

}  // namespace

// The needle must already be in lower case, since only the haystack is folded here.
bool contains_ignoring_case(std::string_view haystack, std::string_view needle_folded) {
  const auto hit = std::search(haystack.begin(), haystack.end(), needle_folded.begin(), needle_folded.end(),
                               [](char from_haystack, char from_needle) { return ascii_lower(from_haystack) == from_needle; });
  // An empty needle is found at the beginning, which is also the end when the haystack is empty,
  // so that case needs its own test.
  return hit != haystack.end() || needle_folded.empty();
}

FindQuery::FindQuery(std::string_view typed) {
  folded_text_.reserve(typed.size());
  for (char c : typed) {
    folded_text_.push_back(ascii_lower(c));
    if (is_number_digit(c)) digits_.push_back(c);
  }
  number_digits_.reserve(kUsualNumberLength);
}

bool FindQuery::number_holds_digits(std::string_view number) {
  // Clearing keeps the storage, so the buffer is reused from record to record.
  number_digits_.clear();
  for (char c : number) {
    if (is_number_digit(c)) number_digits_.push_back(c);
  }
  // Separators are gone by now: typed "0101" hits "555-010-1234", held here as "5550101234".
  return number_digits_.find(digits_) != std::string::npos;
}

bool FindQuery::matches(const PhoneRecord& record) {
  // Without digits the number search would hit every record.
  if (!digits_.empty() && number_holds_digits(record.number)) return true;
  return contains_ignoring_case(record.real_name, folded_text_) ||
         contains_ignoring_case(record.handle, folded_text_);
}

}  // namespace dg
