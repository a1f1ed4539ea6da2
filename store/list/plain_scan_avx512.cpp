// The bulk scanner classifying all 64 bytes of a step per instruction
// (AVX-512 with byte compares and byte packing), each compare giving the
// step's mask directly. Compiled for AVX-512 through the target attribute alone and
// only called when the processor has it: the binary runs everywhere.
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

// Turns each 64-byte step of text into 64-bit masks, bit i standing for byte i, and packs chosen
// bytes of a step together. Classes supplies these primitives, and the kernel text included after
// it lands in the same unnamed namespace, so this file's copies stay apart from those of the other
// scanners. avx512_walks hands out the addresses of the walks, or null pointers on a target other
// than x86-64.
#define DG_SCAN_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt")))

// Each member repeats the target attribute because the intrinsics can be inlined only into
// functions compiled for the same features.
struct Classes {
  [[gnu::always_inline]] DG_SCAN_TARGET static inline unsigned count_bits(std::uint64_t bits) {
    return static_cast<unsigned>(__builtin_popcountll(bits));
  }
  [[gnu::always_inline]] DG_SCAN_TARGET static inline __m512i load(const char* p) {
    return _mm512_loadu_si512(reinterpret_cast<const void*>(p));
  }
  [[gnu::always_inline]] DG_SCAN_TARGET static inline StepMasks classify(const char* p) {
    const __m512i bytes = load(p);
    // The masks fill StepMasks by position, so their order must stay that of its fields.
    return StepMasks{
        _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kLineFeed)),
        _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kCarriageReturn)),
        _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kFieldSeparator)),
        _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kQuote)) |
            _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kSkippedBlank)),
    };
  }
  [[gnu::always_inline]] DG_SCAN_TARGET static inline std::uint64_t equal(const char* p, char c) {
    return _mm512_cmpeq_epi8_mask(load(p), _mm512_set1_epi8(c));
  }
  // Bit i is set when p[i] matches a and q[i] matches b. A folded letter must be passed in lower
  // case, since setting 0x20 turns 'A' (0x41) into 'a' (0x61) before the compare. With q = p + 2
  // and both folded, "Ann" sets bit 0 for 'a' and 'n'.
  [[gnu::always_inline]] DG_SCAN_TARGET static inline std::uint64_t equal_both(const char* p, char a,
                                                                               bool a_folded, const char* q,
                                                                               char b, bool b_folded) {
    const __m512i or_a = _mm512_set1_epi8(a_folded ? 0x20 : 0), or_b = _mm512_set1_epi8(b_folded ? 0x20 : 0);
    return _mm512_cmpeq_epi8_mask(_mm512_or_si512(load(p), or_a), _mm512_set1_epi8(a)) &
           _mm512_cmpeq_epi8_mask(_mm512_or_si512(load(q), or_b), _mm512_set1_epi8(b));
  }
  [[gnu::always_inline]] DG_SCAN_TARGET static inline std::uint64_t plain_text(const char* p, char a, char b) {
    const __m512i bytes = load(p);
    // Signed compares: bytes from 0x80 on are negative, so not above 0x1F.
    const std::uint64_t printable = _mm512_cmpgt_epi8_mask(bytes, _mm512_set1_epi8(0x1F)) &
                                    _mm512_cmplt_epi8_mask(bytes, _mm512_set1_epi8(0x7F));
    const std::uint64_t escaped =
        _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(a)) | _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(b));
    const std::uint64_t line_end = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kCarriageReturn)) |
                                   _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kLineFeed));
    // Line ends are added last: CR and LF lie below 0x20, so the printable test alone would reject
    // them.
    return (printable & ~escaped) | line_end;
  }
  [[gnu::always_inline]] DG_SCAN_TARGET static inline std::uint64_t deposit(std::uint64_t pattern,
                                                                            std::uint64_t mask) {
    // The low bits of pattern go, in order, to the set positions of mask: pattern 0b101 over mask
    // 0b11010 gives 0b10010.
    return _pdep_u64(pattern, mask);
  }
  // Stores 64 bytes at to however few are kept, so that much room must be there; the returned
  // pointer passes only the kept ones. For "abcd" with keep 0b1011 and commas 0b10, 'a', the
  // separator and 'd' are packed and to advances by 3.
  [[gnu::always_inline]] DG_SCAN_TARGET static inline char* put_kept(char* to, const char* p, std::uint64_t keep,
                                                                     std::uint64_t commas) {
    const __m512i bytes = _mm512_mask_mov_epi8(load(p), commas, _mm512_set1_epi8(kFieldSeparator));
    // Packed in a register and stored whole: a compressing store to memory
    // is slow on some processors.
    _mm512_storeu_si512(reinterpret_cast<void*>(to), _mm512_maskz_compress_epi8(keep, bytes));
    return to + count_bits(keep);
  }
  [[gnu::always_inline]] DG_SCAN_TARGET static inline std::uint64_t digits(const char* p) {
    const __m512i bytes = load(p);
    // Both bounds are strict, hence the neighbours of '0' and '9'; bytes from 0x80 on are negative
    // and fail the first compare.
    return _mm512_cmpgt_epi8_mask(bytes, _mm512_set1_epi8('0' - 1)) &
           _mm512_cmplt_epi8_mask(bytes, _mm512_set1_epi8('9' + 1));
  }
};

#include "store/list/plain_scan_kernel.inc"

#undef DG_SCAN_TARGET

}  // namespace

Walks avx512_walks() { return Walks{&scan, &take, &csv_rows, &text_fits, &count_line_feeds}; }

}  // namespace dg::plain_scan_detail

#else

namespace dg::plain_scan_detail {
Walks avx512_walks() { return Walks{nullptr, nullptr, nullptr, nullptr, nullptr}; }
}  // namespace dg::plain_scan_detail

#endif
