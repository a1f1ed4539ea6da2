#pragma once
// Which records a scan of the list stops at: those carrying one number
// exactly (Check, Add's duplicate scan, the command line's check and add),
// those whose number holds the same digits (check --digits), or those the
// Find command's query finds. The bulk scanner passes over the others
// without copying them; accepts() is the rule itself, which it must agree
// with record for record.
#include <string>
#include <string_view>

#include "store/list/line_prefilter.h"
#include "store/list/phone_record.h"

namespace dg {

class RecordFilter {
 public:
  enum class Kind : unsigned char { kSameNumber, kSameDigits, kFind };

  // Same length, same bytes: nothing trimmed, letter case counts.
  static RecordFilter same_number(std::string_view number);
  // The same digits in the same order, whatever else either number holds
  // ("555-010-1234" and "5550101234"); digits are the wanted digits alone.
  static RecordFilter same_digits(std::string_view digits);
  // The Find query: the digits typed found in the number read on its
  // digits alone, or the whole text typed found in the real name or the
  // handle without regard to letter case (code page 437's letters,
  // base/code_page_case.h). A query without digits searches names and
  // handles only.
  static RecordFilter find(std::string_view typed);

  // What the bulk scanner may pass over for this filter, as views of its
  // own texts (good while it lives). Never fails.
  LinePrefilter prefilter() const;

  // Never fails and allocates nothing.
  bool accepts(std::string_view number, std::string_view real_name, std::string_view handle) const;
  bool accepts(const PhoneRecord& record) const { return accepts(record.number, record.real_name, record.handle); }

  Kind kind() const { return kind_; }
  // The number (kSameNumber), or the text typed with its letters folded to
  // small ones (kFind).
  const std::string& text() const { return text_; }
  // The wanted digits (kSameDigits), or the digits typed (kFind).
  const std::string& digits() const { return digits_; }

 private:
  RecordFilter(Kind kind, std::string text, std::string digits);

  Kind kind_;
  std::string text_;
  std::string digits_;
};

// True when haystack contains needle_folded, comparing letters without
// regard to case (base/code_page_case.h); needle_folded is already folded. An empty needle
// is contained in every text.
bool contains_ignoring_case(std::string_view haystack, std::string_view needle_folded);

// Whether the digits of number, in order and everything else dropped, hold
// digits as one run.
bool number_digits_contain(std::string_view number, std::string_view digits);

}  // namespace dg
