// Comparing numbers on their digits alone.
#include <gtest/gtest.h>

#include "base/number_digits.h"

namespace dg {
namespace {

TEST(NumberDigits, DigitsAreKeptInOrderAndEverythingElseDropped) {
  EXPECT_EQ(number_digits("555-010-1234"), "5550101234");
  EXPECT_EQ(number_digits("(555) 010 12x4"), "555010124");
  EXPECT_EQ(number_digits("call me"), "");
}

TEST(NumberDigits, SameDigitsIgnoresEverythingButDigitsOnBothSides) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"555-010-1234", "5550101234", true},
      {"(555)0101234", "555.010.1234", true},
      {"5550101234", "5550101234", true},
      {"5550101234", "555010123", false},   // one digit short
      {"555010123", "5550101234", false},   // one digit more
      {"5550101234", "5550101243", false},  // same digits, other order
      {"0101234", "5550101234", false},     // a tail is not enough
      {"A-1", "B1", true},                  // letters are not digits
      {"", "--", true},                     // no digits on either side
      {"1", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_digits(c.a, c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(same_digits(c.b, c.a), c.same) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace dg
