// dupes' first pass: fingerprints sorted, and exactly the repeated ones kept.
#include "cli/number_fingerprints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace dg {
namespace {

TEST(NumberFingerprints, RadixSortSortsLikeTheLibrary) {
  std::mt19937 random(7);
  for (std::size_t size : {0u, 1u, 2u, 1000u, 100000u}) {
    std::vector<std::uint32_t> values(size);
    for (std::uint32_t& value : values) value = random() >> (random() % 32);  // small and large values
    std::vector<std::uint32_t> expected = values;
    std::sort(expected.begin(), expected.end());
    radix_sort(values);
    EXPECT_EQ(values, expected) << size;
  }
}

TEST(NumberFingerprints, KeepsExactlyTheFingerprintsSeenTwice) {
  std::mt19937 random(11);
  std::vector<std::uint32_t> values;
  std::multiset<std::uint32_t> counted;
  for (int i = 0; i < 50000; ++i) {
    // Values from a narrow range repeat often; the odd wide one rarely.
    const std::uint32_t value = i % 3 == 0 ? static_cast<std::uint32_t>(random()) : random() % 40000;
    values.push_back(value);
    counted.insert(value);
  }
  // Whole, and in uneven parts sorted a quarter at a time, with a repeat
  // across two parts.
  const std::span<const std::uint32_t> all(values);
  const std::vector<std::span<const std::uint32_t>> parts = {all.first(7), all.subspan(7, 20000),
                                                             all.subspan(20007)};
  const RepeatedFingerprints in_parts(parts, 3);
  std::vector<std::uint32_t> copy = values;
  const RepeatedFingerprints repeated(copy);
  for (std::uint32_t probe = 0; probe < 45000; ++probe) {
    ASSERT_EQ(repeated.contains(probe), counted.count(probe) > 1) << probe;
    ASSERT_EQ(in_parts.contains(probe), counted.count(probe) > 1) << probe;
  }
  for (std::uint32_t wide : values) ASSERT_EQ(in_parts.contains(wide), counted.count(wide) > 1) << wide;
}

TEST(NumberFingerprints, EqualNumbersHaveEqualFingerprintsAndNearOnesDiffer) {
  EXPECT_EQ(number_fingerprint("5550101234"), number_fingerprint(std::string("5550101234")));
  std::set<std::uint32_t> seen;
  // Numbers one digit apart, and short and long ones, all differ here.
  for (const char* number : {"5550101234", "5550101235", "6550101234", "555010123", "55501012345", "", "5",
                             "555-010-1234", "55501012345678901234"}) {
    EXPECT_TRUE(seen.insert(number_fingerprint(number)).second) << number;
  }
}

}  // namespace
}  // namespace dg
