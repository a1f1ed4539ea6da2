#pragma once
// The bulk scanner over the read buffer. Nearly every list is plain text
// that DIALGUARD wrote: lines ended by exactly CR LF, no commas, no line
// that begins with a blank or a double quote, every line short. In such a
// stretch each line is one field, so records can be passed over by
// classifying 64 bytes at a time (CR, LF, comma, quote, blank), without
// cutting out a field, copying it or calling anything per record.
//
// The scanner is only ever a sieve: it stops at every record its prefilter
// (store/list/line_prefilter.h, made by the filter the scan serves) lets
// through and at every record that is not plain, and the caller reads that
// record by the field reading rules and applies the filter itself, which
// has the last word. Never fails.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/processor_features.h"
#include "store/list/line_prefilter.h"
#include "store/list/record_view.h"

namespace dg {

// Bytes after the end of the data that the scanner may read (and ignore):
// the buffer it is handed must have them allocated.
inline constexpr std::size_t kPlainScanPadding = 256;

struct PlainScanStop {
  // A record start: the first record the filter might accept, the first
  // that is not plain, or where the whole plain records in [begin, end) end.
  const char* at;
  // Records passed over between begin and at, each plain and refused.
  std::size_t passed_over;
  // When the stop is a record that is not plain: the scanner found nothing
  // plain about the bytes up to here, so the caller reads records by the
  // rules until it is past them before calling again. Otherwise at.
  const char* irregular_until;
};

struct PlainTakeStop {
  const char* at;     // as PlainScanStop's
  std::size_t taken;  // records written out
  const char* irregular_until;
};

// What write_plain_csv_rows (plain_csv.h) did.
struct PlainCsvStop {
  const char* at;       // where the last record turned into a row ended
  std::size_t records;  // how many were
};

// How the 64 bytes of a step are classified; every one gives the same
// answers (the plain loop is the reference the others are tested against).
enum class ByteClassifier : unsigned char { kPlainLoop, kSse2, kAvx2, kAvx512 };

// begin must be the start of a record, with no line end still to be
// skipped before it; end the end of the data in the buffer, followed by
// kPlainScanPadding readable bytes. Uses the best classifier the processor
// has (see choose_classifier_for).
PlainScanStop scan_plain_records(const char* begin, const char* end, const LinePrefilter& prefilter);

// The same walk, on the same terms, for scans that look at every record:
// the plain records from begin are written to out as views of their
// fields, until capacity of them are (1024 at most in one call), or a
// record is not plain, or the whole records end. end - begin must be under
// 4 GiB (a read buffer is).
PlainTakeStop take_plain_records(const char* begin, const char* end, RecordView* out, std::size_t capacity);

// Whether every byte of [begin, end) is CR, LF or printable ASCII (0x20 to
// 0x7E) other than escaped_a and escaped_b: text an output format shows as
// it is. kPlainScanPadding readable bytes must follow end.
bool plain_text_fits(const char* begin, const char* end, char escaped_a, char escaped_b);

// How many LFs [begin, end) holds; kPlainScanPadding readable bytes must
// follow end.
std::uint64_t count_line_feeds(const char* begin, const char* end);

// The same with a given classifier, which must be available.
PlainScanStop scan_plain_records_with(ByteClassifier classifier, const char* begin, const char* end,
                                      const LinePrefilter& prefilter);
PlainTakeStop take_plain_records_with(ByteClassifier classifier, const char* begin, const char* end,
                                      RecordView* out, std::size_t capacity);
PlainCsvStop write_plain_csv_rows_with(ByteClassifier classifier, char* rows, std::string_view bytes,
                                       std::size_t& length);
bool plain_text_fits_with(ByteClassifier classifier, const char* begin, const char* end, char escaped_a,
                          char escaped_b);
std::uint64_t count_line_feeds_with(ByteClassifier classifier, const char* begin, const char* end);
// Whether the processor has what the classifier needs (as far as
// choose_classifier_for was told) and this build has its functions.
bool classifier_available(ByteClassifier classifier);
// Takes the platform's word for what the processor has and chooses the best
// classifier it allows for every scan that follows. Called as the program
// starts, before any other thread; until then the choice is SSE2 on x86-64
// (every such processor has it), the plain loop elsewhere.
void choose_classifier_for(const ProcessorFeatures& features);
// The one scan_plain_records uses.
ByteClassifier chosen_classifier();

namespace plain_scan_detail {

// One step's classes: bit i stands for byte i of the 64.
struct StepMasks {
  std::uint64_t line_feed;
  std::uint64_t carriage_return;
  std::uint64_t comma;
  std::uint64_t quote_or_blank;  // what may not begin a plain line
};

using ScanFunction = PlainScanStop (*)(const char* begin, const char* end, const LinePrefilter& prefilter);
using TakeFunction = PlainTakeStop (*)(const char* begin, const char* end, RecordView* out, std::size_t capacity);
using CsvRowsFunction = PlainCsvStop (*)(char* rows, const char* begin, const char* end, std::size_t& length);
using TextFitsFunction = bool (*)(const char* begin, const char* end, char a, char b);
using LineFeedsFunction = std::uint64_t (*)(const char* begin, const char* end);
struct Walks {
  ScanFunction scan;
  TakeFunction take;
  CsvRowsFunction csv_rows;
  TextFitsFunction text_fits;
  LineFeedsFunction line_feeds;
};
Walks plain_loop_walks();
Walks sse2_walks();  // both nullptr where the processor family has none
Walks avx2_walks();
Walks avx512_walks();

}  // namespace plain_scan_detail

}  // namespace dg
