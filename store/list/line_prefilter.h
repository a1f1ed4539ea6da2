#pragma once
// What a scan of plain records (store/list/plain_scan.h) may pass over,
// said in the scanner's own terms, lines and bytes: the filter that a scan
// serves makes one for it (RecordFilter::prefilter). The scanner stops at
// every record the prefilter lets through, and the filter then has the
// last word, so a prefilter may let through more than its filter accepts,
// never less.
#include <string_view>

namespace dg {

struct LinePrefilter {
  enum class Kind : unsigned char { kNone, kNumberLine, kText, kEvery } kind = Kind::kNone;
  // kNumberLine: number lines that are exactly needle. kText: needle
  // anywhere in a name or handle line, letters compared folded. kEvery:
  // any record may be accepted. kNone: only the digit rule below.
  std::string_view needle;
  // The first and the last byte of needle as the step compares them (for
  // an empty number, the CR that ends an empty line), and whether each is
  // a letter compared without regard to case.
  char first = 0, last = 0;
  bool first_folded = false, last_folded = false;
  // Number lines looked at one by one: the same digits as digits, or (for
  // Find) digits held as a run.
  enum class Digits : unsigned char { kNone, kSame, kContained } digit_rule = Digits::kNone;
  std::string_view digits;

  // Whether any record can be passed over at all.
  bool passes_over() const { return kind != Kind::kEvery; }
};

}  // namespace dg
