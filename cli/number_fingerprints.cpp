#include "cli/number_fingerprints.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dg {

namespace {

constexpr std::uint64_t kMixA = 0x9E3779B97F4A7C15u;
constexpr std::uint64_t kMixB = 0xC2B2AE3D27D4EB4Fu;

std::uint64_t mix(std::uint64_t value) {
  value ^= value >> 33;
  value *= kMixB;
  value ^= value >> 29;
  return value;
}

}  // namespace

// A number is mostly ten bytes: two overlapping eight-byte loads cover it.
std::uint32_t number_fingerprint(std::string_view number) {
  const std::size_t length = number.size();
  std::uint64_t head = 0, tail = 0;
  if (length >= 8) {
    std::memcpy(&head, number.data(), 8);
    std::memcpy(&tail, number.data() + length - 8, 8);
    for (std::size_t at = 8; at + 8 < length; at += 8) {
      std::uint64_t middle;
      std::memcpy(&middle, number.data() + at, 8);
      head = mix(head ^ middle) * kMixA;
    }
  } else {
    for (std::size_t i = 0; i < length; ++i) head |= std::uint64_t{static_cast<unsigned char>(number[i])} << (8 * i);
  }
  return static_cast<std::uint32_t>(mix(head * kMixA ^ mix(tail + length)) >> 32);
}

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
    for (std::uint32_t& start : starts[pass]) {
      const std::uint32_t count = start;
      start = total;
      total += count;
    }
    const unsigned shift = pass * kBits;
    for (std::uint32_t value : values) other[starts[pass][(value >> shift) & (kBuckets - 1)]++] = value;
    values.swap(other);
  }
}

RepeatedFingerprints::RepeatedFingerprints(std::vector<std::uint32_t>& fingerprints) : low_bits_(1024, 0) {
  radix_sort(fingerprints);
  for (std::size_t i = 1; i < fingerprints.size(); ++i) {
    if (fingerprints[i] == fingerprints[i - 1] && (repeated_.empty() || repeated_.back() != fingerprints[i])) {
      repeated_.push_back(fingerprints[i]);
      low_bits_[(fingerprints[i] & 0xFFFF) >> 6] |= std::uint64_t{1} << (fingerprints[i] & 63);
    }
  }
}

bool RepeatedFingerprints::contains(std::uint32_t fingerprint) const {
  if ((low_bits_[(fingerprint & 0xFFFF) >> 6] & (std::uint64_t{1} << (fingerprint & 63))) == 0) return false;
  return std::binary_search(repeated_.begin(), repeated_.end(), fingerprint);
}

}  // namespace dg
