#pragma once
// Finding where an unquoted field stops (ends_unquoted_field, list_format.h). This is
// the inner loop of every scan of the list (a Check of an absent number
// passes every byte of the file through it), so it looks at sixteen bytes
// at a time where the processor allows.
#include <cstddef>

#include "store/list/list_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dg {

// The first comma, CR or LF in [begin, end), or end when there is none.
inline const char* find_unquoted_field_end(const char* begin, const char* end) {
  const char* p = begin;
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(kFieldSeparator);
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lf = _mm_set1_epi8(kLineFeed);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, cr)),
                                      _mm_cmpeq_epi8(bytes, lf));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p != end && !ends_unquoted_field(*p)) ++p;
  return p;
}

// The first comma, CR or LF among the 256 bytes from p, or p + 256. All of
// them, and the 16 after, must be readable: no bound is checked. Thirty-two
// bytes are looked at per turn, so that a line of the usual length ends in
// the first turn and the loop's exit is predicted well.
inline const char* find_unquoted_field_end_in_256(const char* p) {
#if defined(__SSE2__)
  const __m128i comma = _mm_set1_epi8(kFieldSeparator);
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lf = _mm_set1_epi8(kLineFeed);
  auto terminators = [&](const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, cr)),
                                      _mm_cmpeq_epi8(bytes, lf));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
  };
  for (const char* const end = p + 256; p != end; p += 32) {
    const unsigned mask = terminators(p) | (terminators(p + 16) << 16);
    if (mask != 0) return p + __builtin_ctz(mask);
  }
  return p;
#else
  return find_unquoted_field_end(p, p + 256);
#endif
}

}  // namespace dg
