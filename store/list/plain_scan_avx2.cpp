// The bulk scanner classifying 32 bytes per instruction (AVX2). Only the
// functions here are compiled for AVX2, through their target attribute,
// and only called when the processor has it: the binary runs everywhere.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "store/list/list_format.h"
#include "store/list/plain_scan.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace dg::plain_scan_detail {

namespace {

// Names the features processor_has asks for before kAvx2 is chosen; the two must change together.
// Each helper carries it because an always_inline function using AVX2 intrinsics can only be
// inlined into a caller compiled for the same features.
#define DG_SCAN_TARGET __attribute__((target("avx2,bmi,popcnt")))

// The 64-byte operations in AVX2 form, each made of two 32-byte halves. In every mask bit i stands
// for byte i, so bits 0 to 31 come from the low half and 32 to 63 from the high one.
struct Classes {
  [[gnu::always_inline]] DG_SCAN_TARGET static inline unsigned count_bits(std::uint64_t bits) {
    return static_cast<unsigned>(__builtin_popcountll(bits));
  }
  // movemask gives a signed int, so each half passes through unsigned before it is widened. A
  // match in byte 31 alone gives 0x80000000; widened as a signed value it would become
  // 0xFFFFFFFF80000000 and mark bytes 32 to 63 too. The high half is widened before the shift, as
  // a 32-bit value cannot be shifted by 32.
  [[gnu::always_inline]] DG_SCAN_TARGET static inline std::uint64_t to_mask(__m256i low, __m256i high) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(low))) |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(high))) << 32;
  }
  // The unaligned load, because a step may start at any address in the buffer.
  [[gnu::always_inline]] DG_SCAN_TARGET static inline __m256i load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  // Reads all 64 bytes from p even where the data ends sooner, which the padding after the data
  // allows. For a step beginning "AB", CR, LF, the carriage_return mask has bit 2 set and
  // line_feed bit 3.
  [[gnu::always_inline]] DG_SCAN_TARGET static inline StepMasks classify(const char* p) {
    const __m256i line_feed = _mm256_set1_epi8(kLineFeed), carriage_return = _mm256_set1_epi8(kCarriageReturn);
    const __m256i comma = _mm256_set1_epi8(kFieldSeparator), quote = _mm256_set1_epi8(kQuote),
                  blank = _mm256_set1_epi8(kSkippedBlank);
    const __m256i low = load(p), high = load(p + 32);
    return StepMasks{
        to_mask(_mm256_cmpeq_epi8(low, line_feed), _mm256_cmpeq_epi8(high, line_feed)),
        to_mask(_mm256_cmpeq_epi8(low, carriage_return), _mm256_cmpeq_epi8(high, carriage_return)),
        to_mask(_mm256_cmpeq_epi8(low, comma), _mm256_cmpeq_epi8(high, comma)),
        to_mask(_mm256_or_si256(_mm256_cmpeq_epi8(low, quote), _mm256_cmpeq_epi8(low, blank)),
                _mm256_or_si256(_mm256_cmpeq_epi8(high, quote), _mm256_cmpeq_epi8(high, blank))),
    };
  }
  [[gnu::always_inline]] DG_SCAN_TARGET static inline std::uint64_t equal(const char* p, char c) {
    const __m256i wanted = _mm256_set1_epi8(c);
    return to_mask(_mm256_cmpeq_epi8(load(p), wanted), _mm256_cmpeq_epi8(load(p + 32), wanted));
  }
  // Bit i is set when p[i] matches a and q[i] matches b. Folding sets bit 0x20 in the text only,
  // so a folded a or b must already have that bit: 'A' (0x41) becomes 0x61 and matches 'a', but
  // nothing could match a wanted 'A'. It also makes '[' equal to '{', an extra hit that a sieve
  // can afford.
  [[gnu::always_inline]] DG_SCAN_TARGET static inline std::uint64_t equal_both(const char* p, char a,
                                                                               bool a_folded, const char* q,
                                                                               char b, bool b_folded) {
    const __m256i want_a = _mm256_set1_epi8(a), want_b = _mm256_set1_epi8(b);
    const __m256i or_a = _mm256_set1_epi8(a_folded ? 0x20 : 0), or_b = _mm256_set1_epi8(b_folded ? 0x20 : 0);
    const __m256i low = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(load(p), or_a), want_a),
                                         _mm256_cmpeq_epi8(_mm256_or_si256(load(q), or_b), want_b));
    const __m256i high = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(load(p + 32), or_a), want_a),
                                          _mm256_cmpeq_epi8(_mm256_or_si256(load(q + 32), or_b), want_b));
    return to_mask(low, high);
  }
  [[gnu::always_inline]] DG_SCAN_TARGET static inline __m256i plain_text_32(const char* p, char a, char b) {
    const __m256i bytes = load(p);
    // Signed compares: bytes from 0x80 on are negative, so not above 0x1F.
    const __m256i printable = _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(0x1F)),
                                               _mm256_cmpgt_epi8(_mm256_set1_epi8(0x7F), bytes));
    const __m256i escaped = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(a)),
                                            _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(b)));
    const __m256i line_end = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kCarriageReturn)),
                                             _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kLineFeed)));
    // andnot inverts its first operand, leaving the printable bytes that are not escaped. Line
    // ends are added last, since CR and LF lie below 0x20 and fail the printable test.
    return _mm256_or_si256(_mm256_andnot_si256(escaped, printable), line_end);
  }
  [[gnu::always_inline]] DG_SCAN_TARGET static inline std::uint64_t plain_text(const char* p, char a, char b) {
    return to_mask(plain_text_32(p, a, b), plain_text_32(p + 32, a, b));
  }
  // AVX2 compares signed bytes for greater than only, so the range is written with its neighbours:
  // above 0x2F and below 0x3A. Bytes from 0x80 on count as negative and fail the first test.
  [[gnu::always_inline]] DG_SCAN_TARGET static inline __m256i digits_32(const char* p) {
    const __m256i bytes = load(p);
    return _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8('0' - 1)),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), bytes));
  }
  [[gnu::always_inline]] DG_SCAN_TARGET static inline std::uint64_t digits(const char* p) {
    return to_mask(digits_32(p), digits_32(p + 32));
  }
};

#include "store/list/plain_scan_kernel.inc"

#undef DG_SCAN_TARGET

}  // namespace

// The order must follow the members of Walks, which are filled by position.
Walks avx2_walks() { return Walks{&scan, &take, &csv_rows, &text_fits, &count_line_feeds}; }

}  // namespace dg::plain_scan_detail

#else

namespace dg::plain_scan_detail {
// Lets walks_of link on other processor families; the null scan makes best_classifier pass AVX2
// over.
Walks avx2_walks() { return Walks{nullptr, nullptr, nullptr, nullptr, nullptr}; }
}  // namespace dg::plain_scan_detail

#endif
