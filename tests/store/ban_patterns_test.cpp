// The ban file's pattern syntax: each kind of pattern, exceptions before and
// after a ban, letter case, and the number as stored against its digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/ban_patterns.h"
#include "tests/fakes/test_names.h"

namespace dg {
namespace {

// Each text goes to parse_ban_line, and those it skips leave no entry, so a place in the result is
// not a line number.
std::vector<BanLine> lines_of(const std::vector<std::string>& texts) {
  std::vector<BanLine> lines;
  long number = 0;
  for (const std::string& text : texts) {
    // The number is raised before the parse and for skipped texts too: of "; 5550101234", "", "
    // ", "5550101234" only the last is kept, and it has number 4.
    if (auto line = parse_ban_line(text, ++number)) lines.push_back(*line);
  }
  return lines;
}

struct MatchCase {
  const char* comment;
  std::vector<std::string> file;
  const char* number;
  // Lines count from 1, which leaves 0 free. It also stands for a number that an exception lets
  // through.
  long banning_line;  // 0: not banned
};

// "555010*01234" does not match 5550101234 because its parts need 6 + 5 = 11 characters and the
// number has 10, so the middle 0 would have to serve both.
const MatchCase kMatchCases[] = {
    {"whole pattern, same number", {"5550101234"}, "5550101234", 1},
    {"whole pattern, longer number", {"555010123"}, "5550101234", 0},
    {"whole pattern on the digits alone", {"5550101234"}, "555-010-1234", 1},
    {"punctuation in the pattern is matched as it stands", {"555-010-1234"}, "555-010-1234", 1},
    {"punctuated pattern, plain number", {"555-010-1234"}, "5550101234", 0},
    {"^ matches the beginning", {"900^"}, "9005550100", 1},
    {"^ on the digits: 900-555-0100 begins with 900", {"900^"}, "900-555-0100", 1},
    {"^ does not match later", {"900^"}, "5559000100", 0},
    {"^ on the digits of (900) 555-01", {"900^"}, "(900)55501", 1},
    {"~ matches anywhere", {"666~"}, "5556660100", 1},
    {"~ at the end", {"0100~"}, "5556660100", 1},
    {"~ absent", {"666~"}, "5550101234", 0},
    {"* needs both parts", {"555*34"}, "5550101234", 1},
    {"* with the end wrong", {"555*35"}, "5550101234", 0},
    {"* parts may not overlap", {"555010*01234"}, "5550101234", 0},
    {"* at the end is a prefix", {"555*"}, "5550101234", 1},
    {"* at the start is a suffix", {"*1234"}, "555-010-1234", 1},
    {"letter case never matters", {"abc~"}, "555ABC0100", 1},
    {"letter case in a whole pattern", {"CALLME5555"}, "callme5555", 1},
    {"comment and blank lines are skipped", {"; 5550101234", "", "   ", "5550101234"}, "5550101234", 4},
    {"exception before the ban wins", {"!555010^", "555^"}, "5550101234", 0},
    {"ban before the exception wins", {"555^", "!555010^"}, "5550101234", 1},
    {"exception that does not match is passed over", {"!556^", "555^"}, "5550101234", 2},
    {"first matching ban decides", {"444^", "555~\tfirst", "1234~\tsecond"}, "5550101234", 2},
    {"reason after a TAB is not part of the pattern", {"555^\tknown troublemaker"}, "5550101234", 1},
    {"blanks around the pattern are dropped", {"  555^  \treason"}, "5550101234", 1},
    {"CR of a DOS line end is dropped", {"5550101234\r"}, "5550101234", 1},
    {"~ alone bans every number", {"~"}, "5550101234", 1},
    {"no lines ban nothing", {}, "5550101234", 0},
};

class BanMatchTest : public ::testing::TestWithParam<MatchCase> {};

// banning_line answers null both when no line matches and when the first match is an exception, so
// the two look the same here.
TEST_P(BanMatchTest, FirstMatchingLineDecides) {
  const std::vector<BanLine> lines = lines_of(GetParam().file);
  const BanLine* ban = banning_line(lines, GetParam().number);
  if (GetParam().banning_line == 0) {
    // GoogleTest evaluates the streamed message only on failure, so ban is read here only when it
    // is not null.
    EXPECT_EQ(ban, nullptr) << GetParam().comment << ": banned by line " << ban->line_number;
  } else {
    // ASSERT, not EXPECT, because the next check reads through the pointer.
    ASSERT_NE(ban, nullptr) << GetParam().comment;
    EXPECT_EQ(ban->line_number, GetParam().banning_line) << GetParam().comment;
  }
}

// The row's comment becomes the test's name. GoogleTest wants these names unique, so a new row
// needs a comment of its own.
INSTANTIATE_TEST_SUITE_P(Patterns, BanMatchTest, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return testing::name_from_words(info.param.comment); });

TEST(BanLineTest, ParsesExceptionPatternAndReason) {
  // Pattern and reason lose the blanks around them, while text keeps them and drops only the CR.
  const auto line = parse_ban_line(" !900^ \t premium rate \r", 7);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->exception);
  EXPECT_EQ(line->pattern, "900^");
  EXPECT_EQ(line->reason, "premium rate");
  EXPECT_EQ(line->text, " !900^ \t premium rate ");
  EXPECT_EQ(line->line_number, 7);
  EXPECT_EQ(ban_key(*line), "!900^");
}

// A reason without a pattern is skipped, and so is "!" with nothing after it.
TEST(BanLineTest, LinesWithoutAPatternAreSkipped) {
  for (const char* text : {"", ";900^", "\t", "  \treason", "!", "\r"}) {
    EXPECT_FALSE(parse_ban_line(text, 1)) << '"' << text << '"';
  }
}

// The "!" is part of the key, so a ban and an exception of the same pattern are two different
// entries.
TEST(BanLineTest, KeysCompareInAnyCaseAndBlanks) {
  EXPECT_TRUE(same_ban_key("abc~", " ABC~ "));
  EXPECT_FALSE(same_ban_key("!abc~", "abc~"));
}

}  // namespace
}  // namespace dg
