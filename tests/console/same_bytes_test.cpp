#include "base/same_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace dg {
namespace {

// Every length from 0 to 40, equal and differing at each position: the
// short paths (byte loop, two overlapping loads) and the long one agree with
// a plain comparison.
TEST(SameBytes, AgreesWithPlainComparisonAtEveryLengthAndPosition) {
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string a(length, 'x');
    EXPECT_TRUE(same_bytes(a, std::string(length, 'x'))) << length;
    for (std::size_t at = 0; at < length; ++at) {
      std::string b = a;
      b[at] = 'y';
      EXPECT_FALSE(same_bytes(a, b)) << "length " << length << ", differing at " << at;
    }
  }
  EXPECT_FALSE(same_bytes("5550101234", "555010123"));  // lengths differ
}

}  // namespace
}  // namespace dg
