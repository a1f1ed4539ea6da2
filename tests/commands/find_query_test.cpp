#include "commands/find_query.h"
#include "tests/fakes/test_names.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

struct QueryCase {
  const char* typed;
  PhoneRecord record;
  bool matches;
};

class FindQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(FindQueryTest, MatchesByDigitsInTheNumberOrTextInNameOrHandle) {
  FindQuery query(GetParam().typed);
  EXPECT_EQ(query.matches(GetParam().record), GetParam().matches) << '"' << GetParam().typed << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, FindQueryTest,
                         ::testing::Values(
                             // Digits are compared on their own, punctuation on either side ignored.
                             QueryCase{"5550101234", {"555-010-1234", "Ann Lee", "Quill"}, true},
                             QueryCase{"(555) 0101234", {"5550101234", "Ann Lee", "Quill"}, true},
                             QueryCase{"010-12", {"(555)010123", "Ann Lee", "Quill"}, true},
                             // Digits must stand together in the number's digit sequence.
                             QueryCase{"5551", {"5550101234", "Ann Lee", "Quill"}, false},
                             // A letter between digits in the number does not break the run.
                             QueryCase{"5550", {"555X0CALLS", "Ann Lee", "Quill"}, true},
                             // Names and handles: any part, any case.
                             QueryCase{"LEE", {"5550101234", "Ann Lee", "Quill"}, true},
                             QueryCase{"uIL", {"5550101234", "Ann Lee", "Quill"}, true},
                             QueryCase{"n l", {"5550101234", "Ann Lee", "Quill"}, true},
                             // A query without digits never matches on the number alone.
                             QueryCase{"-", {"555-010-12", "Ann Lee", "Quill"}, false},
                             QueryCase{"zz", {"5550101234", "", ""}, false},
                             // A query with digits also matches them as text in a handle.
                             QueryCase{"2000", {"5550101234", "Bo Tran", "Kid2000"}, true},
                             // The text typed is matched whole: blanks inside count.
                             QueryCase{"Ann  Lee", {"5550101234", "Ann Lee", "Quill"}, false},
                             // Bytes above 0x7F from a list edited elsewhere match only themselves.
                             QueryCase{"\xc9", {"5550101234", "\xe9mile", "Quill"}, false},
                             QueryCase{"\xe9", {"5550101234", "\xe9mile", "Quill"}, true}),
                         [](const auto& info) { return testing::name_from_typed(info.param.typed); });

TEST(FindQueryScratchTest, KeepsOnlyTheDigitsTyped) {
  EXPECT_EQ(FindQuery("(555) 010-1234").digits(), "5550101234");
  EXPECT_EQ(FindQuery("Ann").digits(), "");
}

TEST(FindQueryScratchTest, ScratchIsReusedAcrossRecordsOfDifferentLengths) {
  FindQuery query("1234");
  EXPECT_TRUE(query.matches({"5550101234", "", ""}));
  EXPECT_FALSE(query.matches({"12-3", "", ""}));  // a shorter number after a longer one
  EXPECT_TRUE(query.matches({"1-2-3-4-5-6", "", ""}));
}

}  // namespace
}  // namespace dg
