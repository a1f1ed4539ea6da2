#include "store/list/plain_scan.h"

#include <algorithm>

#include "base/code_page_case.h"
#include "store/list/plain_csv.h"

namespace dg {

namespace plain_scan_detail {

namespace {

bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

Sieve text_sieve(std::string_view folded) {
  Sieve sieve;
  // The empty text is in every name; and the steps fold ASCII alone, so a
  // text with a letter beyond it (é, which É is too) is looked for by
  // RecordFilter itself in every record.
  if (folded.empty() || std::any_of(folded.begin(), folded.end(), has_capital_beyond_ascii)) {
    sieve.kind = Sieve::Kind::kEvery;
    return sieve;
  }
  sieve.kind = Sieve::Kind::kText;
  sieve.needle = folded;
  sieve.first = folded.front();
  sieve.last = folded.back();
  // Folding by setting bit 5 is exact for a letter (a byte ORed with 0x20
  // is a lower-case letter only when it was that letter in either case);
  // any other byte is compared as it stands.
  sieve.first_folded = is_lower_letter(sieve.first);
  sieve.last_folded = is_lower_letter(sieve.last);
  return sieve;
}

}  // namespace

Sieve sieve_for(const RecordFilter& filter) {
  Sieve sieve;
  switch (filter.kind()) {
    case RecordFilter::Kind::kSameNumber:
      sieve.kind = Sieve::Kind::kNumberLine;
      sieve.needle = filter.text();
      // An empty number is an empty line: its first byte is the CR.
      sieve.first = sieve.needle.empty() ? '\r' : sieve.needle.front();
      sieve.last = sieve.needle.empty() ? '\r' : sieve.needle.back();
      break;
    case RecordFilter::Kind::kSameDigits:
      sieve.digit_rule = Sieve::Digits::kSame;
      sieve.digits = filter.digits();
      break;
    case RecordFilter::Kind::kFind:
      sieve = text_sieve(filter.text());
      if (!filter.digits().empty()) {
        sieve.digit_rule = Sieve::Digits::kContained;
        sieve.digits = filter.digits();
      }
      break;
  }
  return sieve;
}

}  // namespace plain_scan_detail

namespace {

using plain_scan_detail::Walks;

Walks walks_of(ByteClassifier classifier) {
  switch (classifier) {
    case ByteClassifier::kAvx512: return plain_scan_detail::avx512_walks();
    case ByteClassifier::kAvx2: return plain_scan_detail::avx2_walks();
    case ByteClassifier::kSse2: return plain_scan_detail::sse2_walks();
    case ByteClassifier::kPlainLoop: return plain_scan_detail::plain_loop_walks();
  }
  return Walks{nullptr, nullptr, nullptr, nullptr, nullptr};
}

// What the processor is known to have: nothing beyond the x86-64
// baseline (SSE2) until choose_classifier_for is told.
ProcessorFeatures& known_features() {
  static ProcessorFeatures features;
  return features;
}

// Whether the processor running the program has what a classifier's
// functions are compiled for.
bool processor_has(ByteClassifier classifier) {
  const ProcessorFeatures& has = known_features();
  switch (classifier) {
    case ByteClassifier::kAvx512:
      return has.avx512f && has.avx512bw && has.avx512vbmi2 && has.bmi1 && has.bmi2 && has.popcnt;
    case ByteClassifier::kAvx2: return has.avx2 && has.bmi1 && has.popcnt;
    case ByteClassifier::kSse2:
    case ByteClassifier::kPlainLoop: return true;
  }
  return false;
}

ByteClassifier best_classifier() {
  for (ByteClassifier classifier : {ByteClassifier::kAvx512, ByteClassifier::kAvx2, ByteClassifier::kSse2}) {
    if (processor_has(classifier) && walks_of(classifier).scan != nullptr) return classifier;
  }
  return ByteClassifier::kPlainLoop;
}

struct Choice {
  ByteClassifier classifier;
  Walks walks;
};

// Made by the first call (a scan made from another file's static
// initialisation could come before this file's own), made again by
// choose_classifier_for.
Choice& choice() {
  static Choice chosen{best_classifier(), walks_of(best_classifier())};
  return chosen;
}

}  // namespace

void choose_classifier_for(const ProcessorFeatures& features) {
  known_features() = features;
  choice() = Choice{best_classifier(), walks_of(best_classifier())};
}

bool classifier_available(ByteClassifier classifier) {
  return processor_has(classifier) && walks_of(classifier).scan != nullptr;
}

ByteClassifier chosen_classifier() { return choice().classifier; }

bool plain_scan_passes_over(const RecordFilter& filter) {
  return plain_scan_detail::sieve_for(filter).kind != plain_scan_detail::Sieve::Kind::kEvery;
}

PlainScanStop scan_plain_records(const char* begin, const char* end, const RecordFilter& filter) {
  return choice().walks.scan(begin, end, plain_scan_detail::sieve_for(filter));
}

PlainScanStop scan_plain_records_with(ByteClassifier classifier, const char* begin, const char* end,
                                      const RecordFilter& filter) {
  return walks_of(classifier).scan(begin, end, plain_scan_detail::sieve_for(filter));
}

PlainTakeStop take_plain_records(const char* begin, const char* end, RecordView* out, std::size_t capacity) {
  return choice().walks.take(begin, end, out, capacity);
}

PlainTakeStop take_plain_records_with(ByteClassifier classifier, const char* begin, const char* end,
                                      RecordView* out, std::size_t capacity) {
  return walks_of(classifier).take(begin, end, out, capacity);
}

PlainCsvStop write_plain_csv_rows(char* rows, std::string_view bytes, std::size_t& length) {
  return choice().walks.csv_rows(rows, bytes.data(), bytes.data() + bytes.size(), length);
}

bool plain_text_fits(const char* begin, const char* end, char escaped_a, char escaped_b) {
  return choice().walks.text_fits(begin, end, escaped_a, escaped_b);
}

PlainCsvStop write_plain_csv_rows_with(ByteClassifier classifier, char* rows, std::string_view bytes,
                                       std::size_t& length) {
  return walks_of(classifier).csv_rows(rows, bytes.data(), bytes.data() + bytes.size(), length);
}

bool plain_text_fits_with(ByteClassifier classifier, const char* begin, const char* end, char escaped_a,
                          char escaped_b) {
  return walks_of(classifier).text_fits(begin, end, escaped_a, escaped_b);
}

std::uint64_t count_line_feeds(const char* begin, const char* end) {
  return choice().walks.line_feeds(begin, end);
}

std::uint64_t count_line_feeds_with(ByteClassifier classifier, const char* begin, const char* end) {
  return walks_of(classifier).line_feeds(begin, end);
}

}  // namespace dg
