#pragma once
// What dupes keeps of each record in its first pass: four bytes, a
// fingerprint of the number. Equal numbers have equal fingerprints; a few
// different numbers share one, which the second pass sorts out by
// comparing the numbers themselves.
#include <cstdint>
#include <string_view>
#include <vector>

namespace dg {

std::uint32_t number_fingerprint(std::string_view number);

// The fingerprints that occur more than once in fingerprints (which it
// sorts), each once. Answers quickly whether a fingerprint is among them.
class RepeatedFingerprints {
 public:
  explicit RepeatedFingerprints(std::vector<std::uint32_t>& fingerprints);
  bool contains(std::uint32_t fingerprint) const;
  bool empty() const { return repeated_.empty(); }

 private:
  std::vector<std::uint32_t> repeated_;  // sorted
  // One bit per value of the fingerprint's low 16 bits: most fingerprints
  // are ruled out here, without a search.
  std::vector<std::uint64_t> low_bits_;
};

// Sorts values (fewer than 2^32 of them) in three passes of eleven bits.
void radix_sort(std::vector<std::uint32_t>& values);

}  // namespace dg
