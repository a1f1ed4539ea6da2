// The bulk scanner classifying 16 bytes per instruction (SSE2, which every
// x86-64 processor has).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "store/list/list_format.h"
#include "store/list/plain_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

namespace dg::plain_scan_detail {

namespace {

#define DG_SCAN_TARGET

// Builds 64-bit masks for a 64-byte step out of four 16-byte registers, bit i standing for byte i.
// Most functions compute one compare result per register, with 0xFF in matching bytes, and to_mask
// joins the four into one mask. The kernel text is included after Classes in the same unnamed
// namespace, so its functions are private to this file. sse2_walks returns their addresses, or
// null pointers where the target is not x86.
struct Classes {
  [[gnu::always_inline]] static inline unsigned count_bits(std::uint64_t bits) {
    // Without the popcnt instruction the builtin would be a library call.
    bits = bits - ((bits >> 1) & 0x5555555555555555u);
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    // Each byte now holds its own count: a byte of 0xFF goes through 0xAA and 0x44 to 8.
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    // The top byte of the product is the sum of all eight counts, at most 64, so no carry spoils
    // it.
    return static_cast<unsigned>((bits * 0x0101010101010101u) >> 56);
  }
  // Each movemask yields 16 bits, one per byte, and the arguments must come in address order. Byte
  // 35 of a step is byte 3 of c, so it becomes bit 3 + 32 = 35. The widening to 64 bits comes
  // before the shifts, as 32 and 48 would be too far for an unsigned int.
  [[gnu::always_inline]] static inline std::uint64_t to_mask(__m128i a, __m128i b, __m128i c, __m128i d) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(a))) |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(b))) << 16 |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c))) << 32 |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(d))) << 48;
  }
  [[gnu::always_inline]] static inline __m128i load(const char* p) {
    // The unaligned load lets a step begin at any address, which the offsets p and q of equal_both
    // need as well.
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  [[gnu::always_inline]] static inline StepMasks classify(const char* p) {
    const __m128i line_feed = _mm_set1_epi8(kLineFeed), carriage_return = _mm_set1_epi8(kCarriageReturn);
    const __m128i comma = _mm_set1_epi8(kFieldSeparator), quote = _mm_set1_epi8(kQuote),
                  blank = _mm_set1_epi8(kSkippedBlank);
    const __m128i b0 = load(p), b1 = load(p + 16), b2 = load(p + 32), b3 = load(p + 48);
    auto eq = [](__m128i bytes, __m128i c) { return _mm_cmpeq_epi8(bytes, c); };
    auto lead = [&](__m128i bytes) { return _mm_or_si128(eq(bytes, quote), eq(bytes, blank)); };
    // Filled by position: the four masks must keep the order of the fields of StepMasks.
    return StepMasks{
        to_mask(eq(b0, line_feed), eq(b1, line_feed), eq(b2, line_feed), eq(b3, line_feed)),
        to_mask(eq(b0, carriage_return), eq(b1, carriage_return), eq(b2, carriage_return),
                eq(b3, carriage_return)),
        to_mask(eq(b0, comma), eq(b1, comma), eq(b2, comma), eq(b3, comma)),
        to_mask(lead(b0), lead(b1), lead(b2), lead(b3)),
    };
  }
  [[gnu::always_inline]] static inline std::uint64_t equal(const char* p, char c) {
    const __m128i wanted = _mm_set1_epi8(c);
    return to_mask(_mm_cmpeq_epi8(load(p), wanted), _mm_cmpeq_epi8(load(p + 16), wanted),
                   _mm_cmpeq_epi8(load(p + 32), wanted), _mm_cmpeq_epi8(load(p + 48), wanted));
  }
  // Tests two places at once: bit i needs p[i] to match a and q[i] to match b. Folding sets bit
  // 0x20 in the text only, never in a or b, so a folded letter given as a capital would match
  // nothing.
  [[gnu::always_inline]] static inline std::uint64_t equal_both(const char* p, char a, bool a_folded,
                                                                const char* q, char b, bool b_folded) {
    const __m128i want_a = _mm_set1_epi8(a), want_b = _mm_set1_epi8(b);
    const __m128i or_a = _mm_set1_epi8(a_folded ? 0x20 : 0), or_b = _mm_set1_epi8(b_folded ? 0x20 : 0);
    auto both = [&](int at) {
      // The OR is done before the compare, so with a = 'k' folded both 'K' (0x4B) and 'k' (0x6B)
      // match; with a zero register the byte is compared exactly.
      return _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(load(p + at), or_a), want_a),
                           _mm_cmpeq_epi8(_mm_or_si128(load(q + at), or_b), want_b));
    };
    return to_mask(both(0), both(16), both(32), both(48));
  }
  [[gnu::always_inline]] static inline std::uint64_t plain_text(const char* p, char a, char b) {
    const __m128i below_printable = _mm_set1_epi8(0x1F), delete_byte = _mm_set1_epi8(0x7F);
    const __m128i want_a = _mm_set1_epi8(a), want_b = _mm_set1_epi8(b);
    const __m128i cr = _mm_set1_epi8(kCarriageReturn), lf = _mm_set1_epi8(kLineFeed);
    auto fits = [&](int at) {
      const __m128i bytes = load(p + at);
      // Signed compares: bytes from 0x80 on are negative, so not above 0x1F.
      const __m128i printable =
          _mm_and_si128(_mm_cmpgt_epi8(bytes, below_printable), _mm_cmplt_epi8(bytes, delete_byte));
      const __m128i escaped = _mm_or_si128(_mm_cmpeq_epi8(bytes, want_a), _mm_cmpeq_epi8(bytes, want_b));
      const __m128i line_end = _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
      // The andnot inverts its first operand, so escaped must come first: this keeps printable
      // bytes that are neither a nor b. Line ends are joined afterwards because, as control bytes,
      // they fail the printable test.
      return _mm_or_si128(_mm_andnot_si128(escaped, printable), line_end);
    };
    return to_mask(fits(0), fits(16), fits(32), fits(48));
  }
  [[gnu::always_inline]] static inline std::uint64_t digits(const char* p) {
    // SSE2 offers only strict greater and less compares for bytes, so the bounds are the
    // characters just outside '0' to '9'.
    const __m128i below = _mm_set1_epi8('0' - 1), above = _mm_set1_epi8('9' + 1);
    auto digit = [&](int at) {
      const __m128i bytes = load(p + at);
      return _mm_and_si128(_mm_cmpgt_epi8(bytes, below), _mm_cmplt_epi8(bytes, above));
    };
    return to_mask(digit(0), digit(16), digit(32), digit(48));
  }
};

#include "store/list/plain_scan_kernel.inc"

#undef DG_SCAN_TARGET

}  // namespace

// The addresses fill Walks by position, in the same order as the other scanners' tables.
Walks sse2_walks() { return Walks{&scan, &take, &csv_rows, &text_fits, &count_line_feeds}; }

}  // namespace dg::plain_scan_detail

#else

namespace dg::plain_scan_detail {
// Keeps the function defined on other processors, where null entries stand for walks that cannot
// be called.
Walks sse2_walks() { return Walks{nullptr, nullptr, nullptr, nullptr, nullptr}; }
}  // namespace dg::plain_scan_detail

#endif
