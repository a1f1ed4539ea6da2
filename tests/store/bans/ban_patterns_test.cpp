// The ban file's pattern syntax: each kind of pattern, exceptions before and
// after a ban, letter case, and the number as stored against its digits.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "store/bans/ban_file_dates.h"
#include "store/bans/ban_patterns.h"
#include "store/bans/ban_patterns_index.h"
#include "tests/fakes/test_names.h"

namespace dg {
namespace {

// Skipped texts leave no entry but still use up a number, so the numbers stay those of the file
// while the places in the result close up.
std::vector<BanLine> lines_of(const std::vector<std::string>& texts) {
  std::vector<BanLine> lines;
  long number = 0;
  for (const std::string& text : texts) {
    if (auto line = parse_ban_line(text, ++number)) lines.push_back(*line);
  }
  return lines;
}

// One row serves two tests, the walk over the lines and the index, so what it expects must hold
// for both.
struct MatchCase {
  const char* comment;
  std::vector<std::string> file;
  const char* number;
  // Counted from 1 as in the file; 0 also covers a number that an exception lets through.
  long banning_line;  // 0: not banned
};

const MatchCase kMatchCases[] = {
    {"whole pattern, same number", {"5550101234"}, "5550101234", 1},
    {"whole pattern, longer number", {"555010123"}, "5550101234", 0},
    {"whole pattern on the digits alone", {"5550101234"}, "555-010-1234", 1},
    {"punctuation in the pattern is matched as it stands", {"555-010-1234"}, "555-010-1234", 1},
    {"a punctuated pattern is read on its digits", {"555-010-1234"}, "5550101234", 1},
    {"a number in brackets bans the same caller", {"(555) 010-1234"}, "555.010.1234", 1},
    {"a punctuated ^ on the digits", {"555-010^"}, "(555) 010-9999", 1},
    {"a punctuated ^ that does not begin the digits", {"555-011^"}, "5550101234", 0},
    {"a punctuated ~ on the digits", {"010-12~"}, "5550101234", 1},
    {"a punctuated * on the digits", {"555-*-1234"}, "555-999-1234", 1},
    {"a punctuated exception lets the caller through", {"!555-010-1234", "555^"}, "5550101234", 0},
    {"letters keep a pattern's punctuation", {"ab-c~"}, "555abc0100", 0},
    {"a byte order mark before the first line is dropped",
     {"\xEF\xBB\xBF"
      "5550101234"},
     "5550101234",
     1},
    {"a byte order mark on a later line is part of it",
     {";",
      "\xEF\xBB\xBF"
      "5550101234"},
     "5550101234",
     0},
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
    {"^ alone bans every number", {"^"}, "5550101234", 1},
    {"blanks before a pattern are skipped", {"   555^"}, "5550101234", 1},
    {"a TAB before a pattern is skipped too", {"\t555^\tr=x"}, "5550101234", 1},
    {"a comment after blanks is a comment", {"  ;5550101234"}, "5550101234", 0},
    {"a whole pattern twice: the first decides", {"!5550101234", "5550101234"}, "5550101234", 0},
    {"a shorter ^ after a longer exception", {"!5550^", "555^"}, "5550101234", 0},
    {"the longer ^ below a shorter ban", {"555^", "!5550^"}, "5550101234", 1},
    {"a * line above a whole one decides", {"555*34", "5550101234"}, "5550101234", 1},
    {"a whole line above a ~ line decides", {"5550101234", "!0101~"}, "5550101234", 1},
    {"a ~ exception above a ^ ban", {"!0101~", "555^"}, "5550101234", 0},
    {"an exception on the digits alone", {"!5550101234", "555~"}, "555-010-1234", 0},
    {"expired line is passed over", {"!555^\te=20200101", "555^"}, "5550101234", 2},
    {"a line that expires later still decides", {"!555^\te=20990101T000000+0000", "555^"}, "5550101234", 0},
    {"an unreadable expiry never expires", {"555^\te=soon"}, "5550101234", 1},
    {"no lines ban nothing", {}, "5550101234", 0},
};

// 2026-12-22 06:30:05 UTC, the tests' fixed clock.
const BanClock::time_point kNow{std::chrono::seconds(1797921005)};

class BanMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(BanMatchTest, FirstMatchingLineDecides) {
  const std::vector<BanLine> lines = lines_of(GetParam().file);
  // The time is handed in, so rows with an expiry do not depend on the day the test runs: 2020 is
  // past and 2099 is to come.
  const BanLine* ban = banning_line(lines, GetParam().number, kNow);
  if (GetParam().banning_line == 0) {
    // The message is put together only when the check fails, that is, when ban is not null.
    EXPECT_EQ(ban, nullptr) << GetParam().comment << ": banned by line " << ban->line_number;
  } else {
    ASSERT_NE(ban, nullptr) << GetParam().comment;
    EXPECT_EQ(ban->line_number, GetParam().banning_line) << GetParam().comment;
  }
}

// The index answers as the lines tried in order do (expired lines are left
// out of it by its maker, as here).
TEST_P(BanMatchTest, IndexFindsTheSameLine) {
  BanPatternIndex index;
  std::vector<long> numbers;
  for (const BanLine& line : lines_of(GetParam().file)) {
    // Skipped before both add and push_back. The two must stay in step, or a place would lead to
    // the wrong line number.
    if (ban_line_expired(line, kNow)) continue;
    index.add(line);
    numbers.push_back(line.line_number);
  }
  const std::optional<std::size_t> place = index.first_match(GetParam().number);
  // An exception is a match as well and has a place; it has to be turned into 0 here, because the
  // index itself does not tell "let through" from "banned" in its answer.
  const long banning = place && !index.is_exception(*place) ? numbers[*place] : 0;
  EXPECT_EQ(banning, GetParam().banning_line) << GetParam().comment;
}

INSTANTIATE_TEST_SUITE_P(Patterns, BanMatchTest, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return testing::name_from_words(info.param.comment); });

// Many random files of every kind of pattern, over a small alphabet so that
// patterns overlap often: the index and the plain walk never differ.
TEST(BanPatternIndexTest, AgreesWithTryingEveryLineInOrder) {
  // A fixed seed gives the same random numbers on each run, so a failure can be repeated.
  std::mt19937 random(16);
  // Gives 0 to longest characters. Empty texts are wanted: they lead to a bare "^" or "~", and to
  // lines that are skipped. The two letter cases and the dash bring in the rules for case and for
  // digits.
  auto text = [&](std::size_t longest) {
    std::string out;
    const std::size_t length = random() % (longest + 1);
    for (std::size_t i = 0; i < length; ++i) out += "12aB-"[random() % 5];
    return out;
  };
  for (int file = 0; file < 300; ++file) {
    std::vector<std::string> texts;
    const int count = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      std::string pattern = (random() % 4 == 0 ? "!" : "") + text(4);
      // Two of the five outcomes add nothing and leave a whole pattern, so that kind is the most
      // frequent.
      switch (random() % 5) {
        case 0: pattern += "^"; break;
        case 1: pattern += "~"; break;
        case 2: pattern += "*" + text(2); break;
        default: break;
      }
      texts.push_back(pattern);
    }
    const std::vector<BanLine> lines = lines_of(texts);
    BanPatternIndex index;
    // These files hold no expiry, so each line goes into the index and a place in it is also the
    // place in lines.
    for (const BanLine& line : lines) index.add(line);
    for (int probe = 0; probe < 60; ++probe) {
      // Up to 7 characters against pattern texts of up to 4, so a match can lie at the beginning,
      // in the middle or at the end.
      const std::string number = text(7);
      const BanLine* ban = banning_line(lines, number, kNow);
      const std::optional<std::size_t> place = index.first_match(number);
      const BanLine* indexed = place && !index.is_exception(*place) ? &lines[*place] : nullptr;
      // The pointers are compared, not the patterns: with two equal lines in a file, both ways
      // must choose the earlier one.
      ASSERT_EQ(indexed, ban) << "number " << number << " in file " << file;
    }
  }
}

// The order matters: covers says that earlier matches everything later could match, not the
// reverse.
struct CoverCase {
  const char* earlier;
  const char* later;
  bool covers;
};

// Each false row has a number that the later pattern matches and the earlier does not: 5155 for
// 5*55 under 555~, 341 for 34~ under *34. 1*5559 is covered by 555~ because its fixed end already
// holds 555. In the last two rows the parts of 555*34 need 3 + 2 = 5 characters, so 55534 just
// fits and 5534 is too short.
const CoverCase kCoverCases[] = {
    {"555^", "5550^", true},
    {"555^", "5550101234", true},
    {"555^", "555*99", true},
    {"555^", "55^", false},
    {"555^", "555~", false},
    {"555~", "15559^", true},
    {"555~", "1*5559", true},
    {"555~", "5*55", false},
    {"555~", "45556~", true},
    {"5550101234", "5550101234", true},
    {"5550101234", "555^", false},
    {"555*34", "5550101234", true},
    {"555*34", "5551*234", true},
    {"555*34", "555^", false},
    {"555*", "5551^", true},
    {"*34", "5*1234", true},
    {"*34", "34~", false},
    {"~", "555*99", true},
    {"^", "1~", true},
    {"ABC^", "abcd^", true},
    {"555*34", "55534", true},
    {"555*34", "5534", false},
};

TEST(PatternCoversTest, AnEarlierLineDecidesEveryNumberTheLaterCouldMatch) {
  for (const CoverCase& c : kCoverCases) {
    EXPECT_EQ(pattern_covers(c.earlier, c.later), c.covers) << c.earlier << " over " << c.later;
  }
}

// Whenever it says covers, no text matches the later pattern and not the
// earlier one.
TEST(PatternCoversTest, NeverClaimsTooMuch) {
  // With only two characters to choose from, patterns overlap often enough for covers to turn up
  // among the random pairs.
  std::mt19937 random(18);
  auto text = [&](std::size_t longest) {
    std::string out;
    const std::size_t length = random() % (longest + 1);
    for (std::size_t i = 0; i < length; ++i) out += "12"[random() % 2];
    return out;
  };
  auto pattern = [&] {
    std::string p = text(3);
    switch (random() % 4) {
      case 0: return p + "^";
      case 1: return p + "~";
      case 2: return p + "*" + text(2);
      // An empty whole pattern would be no pattern at all, so "1" takes its place. An empty text
      // before ^, ~ or * is kept.
      default: return p.empty() ? std::string("1") : p;
    }
  };
  for (int pair = 0; pair < 3000; ++pair) {
    const std::string earlier = pattern();
    const std::string later = pattern();
    if (!pattern_covers(earlier, later)) continue;
    // There are only 127 texts of up to six characters over this alphabet, so 200 tries reach a
    // good part of them.
    for (int probe = 0; probe < 200; ++probe) {
      const std::string candidate = text(6);
      // "If later matches, then earlier matches", written as an or; candidates that later does not
      // match pass without proving anything.
      ASSERT_TRUE(!pattern_matches(later, candidate) || pattern_matches(earlier, candidate))
          << earlier << " over " << later << " at " << candidate;
    }
  }
}

// The blanks go from pattern and reason but stay in text, which loses only its CR.
TEST(BanLineTest, ParsesExceptionPatternAndReason) {
  const auto line = parse_ban_line(" !900^ \t premium rate \r", 7);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->exception);
  EXPECT_EQ(line->pattern, "900^");
  EXPECT_EQ(line->reason, "premium rate");
  EXPECT_EQ(line->text, " !900^ \t premium rate ");
  EXPECT_EQ(line->line_number, 7);
  EXPECT_EQ(ban_key(*line), "!900^");
}

// What a BBS writes after the pattern: its own fields, in any order, with
// fields of its own kept out of the reason.
TEST(BanLineTest, ReadsTheFieldsOfABbsLine) {
  // The fields are found by name and not by place, so the expiry may follow the reason. Neither
  // prot=modem nor the bare flag at the end gets into the reason.
  const auto line =
      parse_ban_line("900^\tt=20261201T101500-0500\tprot=modem\tr=premium rate\te=20270101\tu=Sysop\tflag", 4);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->pattern, "900^");
  EXPECT_EQ(line->reason, "premium rate");
  EXPECT_EQ(line->added, "20261201T101500-0500");
  EXPECT_EQ(line->expires, "20270101");
  EXPECT_EQ(line->user, "Sysop");
  EXPECT_TRUE(line->expiry);
  // The long field names fill the same members as the short ones, and the expiry counts in the
  // same way.
  const auto long_names = parse_ban_line("900^\tadded=20261201T101500Z\treason=premium\texpires=20200101", 1);
  EXPECT_EQ(long_names->reason, "premium");
  EXPECT_EQ(long_names->added, "20261201T101500Z");
  EXPECT_TRUE(ban_line_expired(*long_names, kNow));
  // A known field is never taken for the reason, so a line with only a date has an empty one.
  const auto fields_without_reason = parse_ban_line("900^\tt=20261201", 1);
  EXPECT_EQ(fields_without_reason->reason, "");
  const auto our_own = parse_ban_line("900^\tpremium rate, call back", 1);
  EXPECT_EQ(our_own->reason, "premium rate, call back");
  EXPECT_EQ(our_own->added, "");
}

// Text that is none of the BBS's fields is the reason, whatever it holds,
// up to the next TAB.
TEST(BanLineTest, AReasonHoldsAnyTextUpToTheNextTab) {
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"900^\tcalls at 3am, mood=angry", "calls at 3am, mood=angry"},
      {"900^\tx=y", "x=y"},
      {"900^\ta = b\tlater text", "a = b"},
      {"900^\tt=20261201\tfirst=text\te=20270101", "first=text"},
      {"900^\tfree text\tr=named reason", "named reason"},
      {"900^\t\t\treason=after empty fields\t", "after empty fields"},
  };
  for (const auto& c : cases) {
    const auto line = parse_ban_line(c.line, 2);
    ASSERT_TRUE(line) << c.line;
    EXPECT_EQ(line->reason, c.reason) << c.line;
  }
  // Free text does not end the reading of fields: the expiry after it is still found.
  EXPECT_EQ(parse_ban_line("900^\tt=20261201\tfirst=text\te=20270101", 2)->expires, "20270101");
}

// The ban command says how a pattern is matched.
TEST(BanLineTest, MeaningSaysWhatAPatternMatches) {
  const struct {
    const char* pattern;
    const char* meaning;
  } cases[] = {
      {"555-111-4444", "every number whose digits are 5551114444"},
      {"(555) 111^", "every number whose digits begin with 555111"},
      {"111-4~", "every number whose digits hold 1114"},
      {"555-*-4444", "every number whose digits begin with 555 and end with 4444"},
      {"-555*", "every number whose digits begin with 555"},
      {"*-4444", "every number whose digits end with 4444"},
      {"555*99", "every number that begins with 555 and ends with 99"},
      {"900^", "every number that begins with 900"},
      {"5551114444", "every number that is 5551114444"},
      {"!555-111-4444", "every number whose digits are 5551114444, let through"},
  };
  for (const auto& c : cases) EXPECT_EQ(pattern_meaning(*parse_ban_line(c.pattern, 0)), c.meaning) << c.pattern;
}

// A ";" makes a comment after blanks or a TAB too, and a "!" needs a pattern after it.
TEST(BanLineTest, LinesWithoutAPatternAreSkipped) {
  for (const char* text : {"", ";900^", "\t", " ;x", "\t;x", "!", "\r", " \t "}) {
    EXPECT_FALSE(parse_ban_line(text, 1)) << '"' << text << '"';
  }
}

struct DateCase {
  const char* text;
  long long seconds;  // since 1970 UTC; -1: not a date
};

// The first four rows are one moment: 01:30:05 at -0500 and 12:00:05 at +0530 are both 06:30:05
// UTC. A date alone means midnight, 23405 seconds earlier on that day. 29 February is a date in
// 2024 but not in 2023. An offset needs all four digits, and hour 24 is refused.
const DateCase kDateCases[] = {
    {"20261222T063005+0000", 1797921005},
    {"20261222T063005Z", 1797921005},
    {"20261222T013005-0500", 1797921005},
    {"20261222T120005+0530", 1797921005},
    {"20261222", 1797897600},
    {"20240229", 1709164800},
    {"20230229", -1},
    {"20261322", -1},
    {"21991231", 7258032000},
    {"30200101", -1},  // past what the clock can hold: no date, never a wrap
    {"99991231T235959+0000", -1},
    {"20261222T240000", -1},
    {"20261222T0630", -1},
    {"20261222T063005+00", -1},
    {"2026-12-22", -1},
    {"", -1},
    {"soon", -1},
};

// Dates with an offset name one moment wherever the program runs; those
// without are local time (here the zone is fixed to UTC).
TEST(BanDateTest, ReadsTheBbsForms) {
  setenv("TZ", "UTC0", 1);
  tzset();
  for (const DateCase& c : kDateCases) {
    const std::optional<BanClock::time_point> when = parse_ban_date(c.text);
    // A refused text must give no value at all; a wrong moment in its place could end a ban early
    // or keep it for good.
    if (c.seconds < 0) {
      EXPECT_FALSE(when) << c.text;
    } else {
      ASSERT_TRUE(when) << c.text;
      EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(when->time_since_epoch()).count(), c.seconds)
          << c.text;
    }
  }
}

TEST(BanDateTest, WritesLocalTimeWithItsOffsetAndReadsItBack) {
  // In these zone texts the sign counts westward, so IST-5:30 is ahead of UTC and EST5EDT behind
  // it. The moment must come back the same from each, which works because kNow is a whole number
  // of seconds.
  for (const char* zone : {"UTC0", "EST5EDT", "IST-5:30"}) {
    setenv("TZ", zone, 1);
    tzset();
    const std::string text = ban_date_text(kNow);
    EXPECT_EQ(parse_ban_date(text), kNow) << zone << ": " << text;
  }
  setenv("TZ", "EST5EDT", 1);
  tzset();
  // December is outside summer time, so the offset is -0500 and 06:30:05 UTC is written as
  // 01:30:05.
  EXPECT_EQ(ban_date_text(kNow), "20261222T013005-0500");
  // The zone belongs to the whole process, so it is put back for the tests that run after this
  // one.
  setenv("TZ", "UTC0", 1);
  tzset();
}

// Blanks and letter case are ignored, but the "!" counts, so lifting a ban does not take an
// exception of the same pattern with it.
TEST(BanLineTest, KeysCompareInAnyCaseAndBlanks) {
  EXPECT_TRUE(same_ban_key("abc~", " ABC~ "));
  EXPECT_FALSE(same_ban_key("!abc~", "abc~"));
}

}  // namespace
}  // namespace dg
