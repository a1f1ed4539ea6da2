#include "store/list/record_filter.h"

#include <algorithm>
#include <utility>

#include "base/code_page_case.h"
#include "base/number_digits.h"
#include "base/same_bytes.h"
#include "store/list/list_format.h"

namespace dg {

namespace {

bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

LinePrefilter text_prefilter(std::string_view folded) {
  LinePrefilter prefilter;
  // The empty text is in every name; and the steps fold ASCII alone, so a
  // text with a letter beyond it (é, which É is too) is looked for by
  // RecordFilter itself in every record.
  if (folded.empty() || std::any_of(folded.begin(), folded.end(), has_capital_beyond_ascii)) {
    prefilter.kind = LinePrefilter::Kind::kEvery;
    return prefilter;
  }
  prefilter.kind = LinePrefilter::Kind::kText;
  prefilter.needle = folded;
  prefilter.first = folded.front();
  prefilter.last = folded.back();
  // Folding by setting bit 5 is exact for a letter (a byte ORed with 0x20
  // is a lower-case letter only when it was that letter in either case);
  // any other byte is compared as it stands.
  prefilter.first_folded = is_lower_letter(prefilter.first);
  prefilter.last_folded = is_lower_letter(prefilter.last);
  return prefilter;
}

}  // namespace

LinePrefilter RecordFilter::prefilter() const {
  LinePrefilter prefilter;
  switch (kind_) {
    case Kind::kSameNumber:
      prefilter.kind = LinePrefilter::Kind::kNumberLine;
      prefilter.needle = text_;
      // An empty number is an empty line: its first byte is the CR.
      prefilter.first = prefilter.needle.empty() ? kCarriageReturn : prefilter.needle.front();
      prefilter.last = prefilter.needle.empty() ? kCarriageReturn : prefilter.needle.back();
      break;
    case Kind::kSameDigits:
      prefilter.digit_rule = LinePrefilter::Digits::kSame;
      prefilter.digits = digits_;
      break;
    case Kind::kFind:
      prefilter = text_prefilter(text_);
      if (!digits_.empty()) {
        prefilter.digit_rule = LinePrefilter::Digits::kContained;
        prefilter.digits = digits_;
      }
      break;
  }
  return prefilter;
}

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
