#pragma once
// What dupes keeps of each record in its first pass: four bytes, a
// fingerprint of the number. Equal numbers have equal fingerprints; a few
// different numbers share one, which the second pass sorts out by
// comparing the numbers themselves.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace dg {

namespace fingerprint_detail {

inline constexpr std::uint64_t kMixA = 0x9E3779B97F4A7C15u;
inline constexpr std::uint64_t kMixB = 0xC2B2AE3D27D4EB4Fu;

inline std::uint64_t mix(std::uint64_t value) {
  value ^= value >> 33;
  value *= kMixB;
  value ^= value >> 29;
  return value;
}

}  // namespace fingerprint_detail

// Inline: dupes takes one per record in each of its two passes. A number
// is mostly ten bytes, which two overlapping eight-byte loads cover.
inline std::uint32_t number_fingerprint(std::string_view number) {
  using fingerprint_detail::kMixA;
  using fingerprint_detail::mix;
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
    for (std::size_t i = 0; i < length; ++i)
      head |= std::uint64_t{static_cast<unsigned char>(number[i])} << (8 * i);
  }
  return static_cast<std::uint32_t>(mix(head * kMixA ^ mix(tail + length)) >> 32);
}

// The fingerprints that occur more than once in fingerprints (which it
// sorts), each once. Answers quickly whether a fingerprint is among them.
class RepeatedFingerprints {
 public:
  RepeatedFingerprints() { low_bits_.assign((std::size_t{1} << 16) / 64, 0); }
  explicit RepeatedFingerprints(std::vector<std::uint32_t>& fingerprints);
  // The same among all of parts, left as they are: a copy of a quarter of
  // the values at a time is made, grouped by their top byte, and the
  // groups sorted on up to threads threads.
  RepeatedFingerprints(std::span<const std::span<const std::uint32_t>> parts, unsigned threads);
  bool contains(std::uint32_t fingerprint) const {
    const std::uint32_t low = fingerprint & low_mask_;
    if ((low_bits_[low >> 6] & (std::uint64_t{1} << (low & 63))) == 0) return false;
    return std::binary_search(repeated_.begin(), repeated_.end(), fingerprint);
  }
  bool empty() const { return repeated_.empty(); }

 private:
  std::vector<std::uint32_t> repeated_;  // sorted
  // One bit per value of the fingerprint's low bits, at least 16 of them
  // and some 32 bits per repeated fingerprint: all but about one in 32 of
  // the others are ruled out here, without a search.
  std::uint32_t low_mask_ = 0xFFFF;
  std::vector<std::uint64_t> low_bits_;

  void add_repeats_of_sorted(const std::vector<std::uint32_t>& sorted);
  void make_low_bits();
};

// Calls work(i) for every i below count, on up to threads threads (the
// calling one among them).
void run_on_threads(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

// Sorts values (fewer than 2^32 of them) in three passes of eleven bits.
void radix_sort(std::vector<std::uint32_t>& values);

}  // namespace dg
