/*
 * Sends each call of the bulk scanner to one of several tables of functions, each compiled for
 * different processor features. The table is picked at first use from the features known by then,
 * kept in one static choice, and picked again when choose_classifier_for is told more. The
 * ordinary calls go through that choice; the _with forms look up the table of the classifier they
 * are given and leave the choice alone. The choice is replaced by plain assignment, so
 * choose_classifier_for has to run before other threads scan.
 */
#include "store/list/plain_scan.h"

#include "store/list/plain_csv.h"

namespace dg {

namespace {

using plain_scan_detail::Walks;

// A table whose scan is null means that this build has no functions for the classifier; the
// callers that choose test just that pointer.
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
      // The flags here must cover all that the functions' target attributes name: with one left
      // out, a processor lacking it would be handed instructions it cannot run.
      return has.avx512f && has.avx512bw && has.avx512vbmi2 && has.bmi1 && has.bmi2 && has.popcnt;
    case ByteClassifier::kAvx2: return has.avx2 && has.bmi1 && has.popcnt;
    case ByteClassifier::kSse2:
    case ByteClassifier::kPlainLoop: return true;
  }
  return false;
}

// Tried from widest to narrowest, and the first that passes both tests wins: with AVX-512F but no
// VBMI2, the answer is kAvx2 if AVX2, BMI1 and POPCNT are there.
ByteClassifier best_classifier() {
  for (ByteClassifier classifier : {ByteClassifier::kAvx512, ByteClassifier::kAvx2, ByteClassifier::kSse2}) {
    if (processor_has(classifier) && walks_of(classifier).scan != nullptr) return classifier;
  }
  return ByteClassifier::kPlainLoop;
}

// The classifier is kept beside its table so that chosen_classifier names the one the scans really
// use.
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
  // Stored first, since best_classifier reads these features through processor_has.
  known_features() = features;
  choice() = Choice{best_classifier(), walks_of(best_classifier())};
}

bool classifier_available(ByteClassifier classifier) {
  return processor_has(classifier) && walks_of(classifier).scan != nullptr;
}

ByteClassifier chosen_classifier() { return choice().classifier; }

PlainScanStop scan_plain_records(const char* begin, const char* end, const LinePrefilter& prefilter) {
  return choice().walks.scan(begin, end, prefilter);
}

// Calls through the table untested, so a classifier that classifier_available refuses may mean a
// call through a null pointer.
PlainScanStop scan_plain_records_with(ByteClassifier classifier, const char* begin, const char* end,
                                      const LinePrefilter& prefilter) {
  return walks_of(classifier).scan(begin, end, prefilter);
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
