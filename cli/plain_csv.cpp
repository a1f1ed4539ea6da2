#include "cli/plain_csv.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dg {

namespace {

// One 64-byte step's classes: bit i stands for byte i.
struct Step {
  std::uint64_t line_feed, carriage_return, blank, other;  // other: not plain text
};

#if defined(__SSE2__)
std::uint64_t bits16(__m128i matches, int shift) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(matches))) << shift;
}

Step classify(const char* at) {
  Step step{0, 0, 0, 0};
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), blank = _mm_set1_epi8(' ');
  const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"');
  const __m128i below_printable = _mm_set1_epi8(0x1F), delete_byte = _mm_set1_epi8(0x7F);
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + std::ptrdiff_t{16} * part));
    const __m128i is_lf = _mm_cmpeq_epi8(bytes, lf), is_cr = _mm_cmpeq_epi8(bytes, cr);
    // Signed compares: bytes from 0x80 on are negative, so not above 0x1F.
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, below_printable), _mm_cmplt_epi8(bytes, delete_byte));
    const __m128i escaped = _mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, quote));
    const __m128i fits = _mm_or_si128(_mm_andnot_si128(escaped, printable), _mm_or_si128(is_lf, is_cr));
    step.line_feed |= bits16(is_lf, 16 * part);
    step.carriage_return |= bits16(is_cr, 16 * part);
    step.blank |= bits16(_mm_cmpeq_epi8(bytes, blank), 16 * part);
    step.other |= bits16(fits, 16 * part);
  }
  step.other = ~step.other;
  return step;
}
#else
Step classify(const char* at) {
  Step step{0, 0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const auto c = static_cast<unsigned char>(at[i]);
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (c == '\n')
      step.line_feed |= bit;
    else if (c == '\r')
      step.carriage_return |= bit;
    else if (c == ' ')
      step.blank |= bit;
    else if (c < 0x20 || c >= 0x7F || c == ',' || c == '"')
      step.other |= bit;
  }
  return step;
}
#endif

// Copies a field 32 bytes at a time, without a branch for the usual short
// one: the read buffer has padding after the data and out has room for the
// overshoot.
char* put_field(char* to, const char* from, std::size_t size) {
  std::memcpy(to, from, 32);
  for (std::size_t done = 32; done < size; done += 32) std::memcpy(to + done, from + done, 32);
  return to + size;
}

}  // namespace

PlainCsvStop write_plain_csv_rows(char* const rows, std::string_view bytes, std::size_t& length) {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  PlainCsvStop stop{begin, 0};
  length = 0;
  char* to = rows;
  char* row_end = rows;  // after the last whole row
  const char* line = begin;
  unsigned field = 0;
  // What the byte before the step was: begin follows a line end.
  std::uint64_t carry_lf = 1, carry_cr = 0, carry_blank = 0;
  for (const char* step_at = begin; step_at < end; step_at += 64) {
    const std::size_t left = static_cast<std::size_t>(end - step_at);
    const std::uint64_t valid = left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
    const Step step = classify(step_at);
    const std::uint64_t lf = step.line_feed & valid, cr = step.carriage_return & valid;
    const std::uint64_t blank = step.blank & valid;
    // Every CR followed by an LF and every LF preceded by a CR; no line
    // that begins or ends with a blank; every full step holds a line end.
    std::uint64_t faults = (step.other & valid) | (lf ^ ((cr << 1) | carry_cr)) |
                           (((lf << 1) | carry_lf) & blank) | (((blank << 1) | carry_blank) & cr);
    faults &= valid;
    if (left >= 64 && lf == 0) faults |= 1;
    carry_lf = lf >> 63;
    carry_cr = cr >> 63;
    carry_blank = blank >> 63;
    const std::uint64_t below =
        faults == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << std::countr_zero(faults)) - 1;
    for (std::uint64_t ends = lf & below; ends != 0; ends &= ends - 1) {
      const char* line_feed = step_at + std::countr_zero(ends);
      to = put_field(to, line, static_cast<std::size_t>(line_feed - 1 - line));
      line = line_feed + 1;
      // Without a branch: ',' after the first two fields, CR LF after the third.
      const bool row_ends = field == 2;
      // Two bytes either way; after a comma the second is written over next.
      to[0] = row_ends ? '\r' : ',';
      to[1] = '\n';
      to += 1 + static_cast<std::size_t>(row_ends);
      field = row_ends ? 0 : field + 1;
      row_end = row_ends ? to : row_end;
      stop.at = row_ends ? line : stop.at;
      stop.records += static_cast<std::size_t>(row_ends);
    }
    if (faults != 0) break;
  }
  length = static_cast<std::size_t>(row_end - rows);
  return stop;
}

}  // namespace dg
