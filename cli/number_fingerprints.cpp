/*
 * Finds which 32-bit fingerprints occur more than once and builds a bitmap that spares contains()
 * most searches. The constructor sorts the caller's vector in place, because repeats are found by
 * comparing neighbours, and so repeated_ comes out sorted, as the binary search needs.
 */
#include "cli/number_fingerprints.h"

#include <array>

namespace dg {

// Three passes of eleven bits; the counts of all three are made in one
// read of the values.
void radix_sort(std::vector<std::uint32_t>& values) {
  constexpr unsigned kBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  std::vector<std::array<std::uint32_t, kBuckets>> starts(3);
  for (auto& counts : starts) counts.fill(0);
  for (std::uint32_t value : values) {
    ++starts[0][value & (kBuckets - 1)];
    ++starts[1][(value >> kBits) & (kBuckets - 1)];
    ++starts[2][value >> (2 * kBits)];
  }
  std::vector<std::uint32_t> other(values.size());
  for (unsigned pass = 0; pass < 3; ++pass) {
    std::uint32_t total = 0;
    // Counts become start positions: 2, 0, 3 turn into 0, 2, 2.
    for (std::uint32_t& start : starts[pass]) {
      const std::uint32_t count = start;
      start = total;
      total += count;
    }
    const unsigned shift = pass * kBits;
    // Equal digits keep the order of the pass before; without that, the later passes would undo
    // the earlier ones.
    for (std::uint32_t value : values) other[starts[pass][(value >> shift) & (kBuckets - 1)]++] = value;
    values.swap(other);
  }
}

RepeatedFingerprints::RepeatedFingerprints(std::vector<std::uint32_t>& fingerprints) {
  radix_sort(fingerprints);
  for (std::size_t i = 1; i < fingerprints.size(); ++i) {
    if (fingerprints[i] == fingerprints[i - 1] && (repeated_.empty() || repeated_.back() != fingerprints[i])) {
      repeated_.push_back(fingerprints[i]);
    }
  }
  // 3000 repeated fingerprints ask for 96000 bits, so 16 (65536) grows to 17 (131072).
  unsigned low_bit_count = 16;
  while (low_bit_count < 32 && (std::uint64_t{1} << low_bit_count) < 32 * std::uint64_t{repeated_.size()}) {
    ++low_bit_count;
  }
  low_mask_ = static_cast<std::uint32_t>((std::uint64_t{1} << low_bit_count) - 1);
  low_bits_.assign((std::size_t{1} << low_bit_count) / 64, 0);
  for (std::uint32_t fingerprint : repeated_) {
    const std::uint32_t low = fingerprint & low_mask_;
    low_bits_[low >> 6] |= std::uint64_t{1} << (low & 63);
  }
}

}  // namespace dg
