#include "store/list/record_filter.h"

#include <algorithm>
#include <utility>

#include "base/code_page_case.h"
#include "base/number_digits.h"
#include "base/same_bytes.h"

namespace dg {

RecordFilter::RecordFilter(Kind kind, std::string text, std::string digits)
    : kind_(kind), text_(std::move(text)), digits_(std::move(digits)) {}

RecordFilter RecordFilter::same_number(std::string_view number) {
  return RecordFilter(Kind::kSameNumber, std::string(number), std::string());
}

RecordFilter RecordFilter::same_digits(std::string_view digits) {
  return RecordFilter(Kind::kSameDigits, std::string(), number_digits(digits));
}

RecordFilter RecordFilter::find(std::string_view typed) {
  std::string folded;
  folded.reserve(typed.size());
  for (char c : typed) folded.push_back(code_page_lower(c));
  return RecordFilter(Kind::kFind, std::move(folded), number_digits(typed));
}

bool RecordFilter::accepts(std::string_view number, std::string_view real_name, std::string_view handle) const {
  switch (kind_) {
    case Kind::kSameNumber: return same_bytes(number, text_);
    case Kind::kSameDigits: return dg::same_digits(number, digits_);
    case Kind::kFind:
      // Without digits the number search would hit every record.
      if (!digits_.empty() && number_digits_contain(number, digits_)) return true;
      return contains_ignoring_case(real_name, text_) || contains_ignoring_case(handle, text_);
  }
  return false;
}

bool contains_ignoring_case(std::string_view haystack, std::string_view needle_folded) {
  const auto hit = std::search(
      haystack.begin(), haystack.end(), needle_folded.begin(), needle_folded.end(),
      [](char from_haystack, char from_needle) { return code_page_lower(from_haystack) == from_needle; });
  return hit != haystack.end() || needle_folded.empty();
}

bool number_digits_contain(std::string_view number, std::string_view digits) {
  // A field holds at most 255 bytes; a longer text (never read from the
  // list) is searched through a copy of its own.
  constexpr std::size_t kRoom = 256;
  if (number.size() > kRoom) return number_digits(number).find(digits) != std::string::npos;
  char own[kRoom];
  std::size_t count = 0;
  for (char c : number) {
    if (is_number_digit(c)) own[count++] = c;
  }
  return std::string_view(own, count).find(digits) != std::string_view::npos;
}

}  // namespace dg
