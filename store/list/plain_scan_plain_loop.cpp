// The bulk scanner with the plain byte loop: the reference the vector
// classifiers are tested against, and the one used where neither exists.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "store/list/list_format.h"
#include "store/list/plain_scan.h"

namespace dg::plain_scan_detail {

namespace {

#define DG_SCAN_TARGET

// Computes the 64-byte step masks and the packing one byte at a time in portable C++, with no
// intrinsics. Bit i of a mask stands for byte i, so each function reads 64 bytes from its pointer,
// whatever they hold. The kernel text is included after Classes in the same unnamed namespace, and
// plain_loop_walks returns the addresses of the walks without any platform condition.
struct Classes {
  static unsigned count_bits(std::uint64_t bits) {
    // Without the popcnt instruction the builtin would be a library call.
    bits = bits - ((bits >> 1) & 0x5555555555555555u);
    // Counts grow from pairs to groups of four bits: 0b1011 became 0b0110 above (1 and 2), and
    // here becomes 3.
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    // The multiplication sums all eight byte counts into the top byte; the total is at most 64, so
    // it cannot overflow.
    return static_cast<unsigned>((bits * 0x0101010101010101u) >> 56);
  }
  static StepMasks classify(const char* p) {
    StepMasks masks{0, 0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
      // The one is widened first, since shifting a plain int by 32 or more is undefined.
      const std::uint64_t bit = std::uint64_t{1} << i;
      switch (p[i]) {
        case kLineFeed: masks.line_feed |= bit; break;
        case kCarriageReturn: masks.carriage_return |= bit; break;
        case kFieldSeparator: masks.comma |= bit; break;
        case kQuote:
        case kSkippedBlank: masks.quote_or_blank |= bit; break;
        default: break;
      }
    }
    return masks;
  }
  static std::uint64_t equal(const char* p, char c) {
    std::uint64_t mask = 0;
    for (unsigned i = 0; i < 64; ++i) mask |= std::uint64_t{p[i] == c} << i;
    return mask;
  }
  static std::uint64_t equal_both(const char* p, char a, bool a_folded, const char* q, char b, bool b_folded) {
    const char a_or = a_folded ? 0x20 : 0, b_or = b_folded ? 0x20 : 0;
    std::uint64_t mask = 0;
    for (unsigned i = 0; i < 64; ++i) {
      // An OR with 0 leaves a byte unchanged, so one expression serves folded and exact compares;
      // a folded a or b must already be lower case.
      mask |= std::uint64_t{static_cast<char>(p[i] | a_or) == a && static_cast<char>(q[i] | b_or) == b} << i;
    }
    return mask;
  }
  static std::uint64_t plain_text(const char* p, char a, char b) {
    std::uint64_t mask = 0;
    for (unsigned i = 0; i < 64; ++i) {
      // Unsigned, so that bytes from 0x80 on compare as large values and fail the 0x7F bound.
      const auto c = static_cast<unsigned char>(p[i]);
      const bool printable =
          c >= 0x20 && c < 0x7F && c != static_cast<unsigned char>(a) && c != static_cast<unsigned char>(b);
      mask |= std::uint64_t{printable || c == kCarriageReturn || c == kLineFeed} << i;
    }
    return mask;
  }
  // The reference for the packing the vector classifiers do, byte by byte.
  static char* put_kept(char* to, const char* p, std::uint64_t keep, std::uint64_t commas) {
    // Only kept bytes are written, so the output needs room for no more than the set bits of keep.
    for (unsigned i = 0; i < 64; ++i) {
      if (((keep >> i) & 1) == 0) continue;
      *to++ = ((commas >> i) & 1) != 0 ? kFieldSeparator : p[i];
    }
    return to;
  }
  static std::uint64_t digits(const char* p) {
    std::uint64_t mask = 0;
    for (unsigned i = 0; i < 64; ++i) mask |= std::uint64_t{p[i] >= '0' && p[i] <= '9'} << i;
    return mask;
  }
};

#include "store/list/plain_scan_kernel.inc"

#undef DG_SCAN_TARGET

}  // namespace

Walks plain_loop_walks() { return Walks{&scan, &take, &csv_rows, &text_fits, &count_line_feeds}; }

}  // namespace dg::plain_scan_detail
