// The ban file: found beside the list in any letter case, a missing one bans
// nothing, read a line at a time with lines too long refused by number, and
// ban, unban and prune change it whole or not at all, keeping every other
// line's bytes as they stood.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/bans/ban_file.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/outcomes.h"

namespace dg {
namespace {

using testing::error_of;
using testing::FileOperation;
using testing::MemoryFileSystem;

// 2026-12-22 06:30:05 UTC.
const BanClock::time_point kNow{std::chrono::seconds(1797921005)};
// The moment of kNow as add_line writes it in the t= field. The +0000 holds only while SetUp keeps
// the zone at UTC.
const std::string kAdded = "t=20261222T063005+0000";

// Leaves expiry and first as NewBan sets them; tests that need them fill them in afterwards.
NewBan ban_of(std::string pattern, std::string reason = {}) {
  NewBan ban;
  ban.pattern = std::move(pattern);
  ban.reason = std::move(reason);
  return ban;
}

class BanFileTest : public ::testing::Test {
 protected:
  // Added dates are written in local time, and dates without an offset, such as e=20200101, are
  // read in it, so the zone is fixed before each test. tzset makes the C library take up the
  // changed variable.
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  // For tests that need a new disk for each row: the same fixed clock as bans, and no ban file
  // name given, so the name follows from the list's.
  BanFile file_on(MemoryFileSystem& on) {
    return BanFile(on, std::nullopt, [] { return kNow; });
  }

  // Declared before bans, whose initializer uses it: members are built in the order they are
  // declared.
  MemoryFileSystem disk;
  BanFile bans{disk, std::nullopt, [] { return kNow; }};
};

TEST_F(BanFileTest, FoundBesideTheListInAnyLetterCase) {
  // With no file on the disk the answer is the upper case name, the one a new file would get.
  EXPECT_EQ(bans.path_for_list("DGLIST.DAT"), "DGBANS.DAT");
  disk.set_file("bbs/dgbans.dat", "900^\r\n");
  // The name as it stands on the disk wins over the upper case one, in the list's own directory.
  EXPECT_EQ(bans.path_for_list("bbs/DGLIST.DAT"), "bbs/dgbans.dat");
  EXPECT_EQ(bans.ban_for("bbs/DGLIST.DAT", "9005550100")->pattern, "900^");
  // A name given to the constructor is used as it is: it is not put into the list's directory, and
  // it wins over the dgbans.dat found there.
  EXPECT_EQ(BanFile(disk, "elsewhere.txt").path_for_list("bbs/DGLIST.DAT"), "elsewhere.txt");
}

// A phone.can as a BBS that keeps numbers as xxx-xxx-xxxx writes it:
// comment lines, the number as the caller typed it, the BBS's named fields
// each ended by a TAB; saved by Notepad with a byte order mark.
TEST_F(BanFileTest, ReadsAPhoneCanAsABbsWritesIt) {
  // The mark stands before the first ";". Were it not dropped, that line would not begin with ";"
  // and would be read as a pattern instead of a comment.
  disk.set_file("DGBANS.DAT",
                "\xEF\xBB\xBF; Phone numbers that may not be used\r\n"
                ";\r\n"
                "; TEL Sysop banned a caller on Mon Jan  4 10:15:00 2027\r\n"
                "555-111-4444\tadded=20270104T101500-0500\tprot=TEL\treason=prank calls\tuser=Sysop\t\r\n"
                "(555) 222-^\tadded=20270104T101600-0500\treason=exchange of pranks\t\r\n");
  const struct {
    const char* number;
    const char* reason;  // nullptr: not banned
  } cases[] = {
      {"5551114444", "prank calls"},        {"555-111-4444", "prank calls"}, {"(555) 111-4444", "prank calls"},
      {"5552229999", "exchange of pranks"}, {"5551114445", nullptr},
  };
  // The same numbers are asked of the file read line by line and of the index built from it, and
  // the two have to agree on ban and reason.
  const BanMatcher matcher = bans.matcher("DGBANS.DAT");
  for (const auto& c : cases) {
    const std::optional<BanLine> by_walk = bans.ban_for("DGLIST.DAT", c.number);
    const std::optional<BanLine> by_index = matcher.ban_for(c.number);
    if (c.reason == nullptr) {
      EXPECT_FALSE(by_walk) << c.number;
      EXPECT_FALSE(by_index) << c.number;
      continue;
    }
    // Both answers are read through below, so a missing one has to end the test here.
    ASSERT_TRUE(by_walk && by_index) << c.number;
    EXPECT_EQ(by_walk->reason, c.reason);
    EXPECT_EQ(by_index->reason, c.reason);
  }
  EXPECT_EQ(bans.ban_for("DGLIST.DAT", "5551114444")->user, "Sysop");
  EXPECT_EQ(bans.ban_for("DGLIST.DAT", "5551114444")->added, "20270104T101500-0500");
}

TEST_F(BanFileTest, MissingFileBansNothing) {
  EXPECT_FALSE(bans.ban_for("DGLIST.DAT", "9005550100"));
  EXPECT_TRUE(bans.read_lines("DGBANS.DAT").empty());
  EXPECT_FALSE(bans.matcher("DGBANS.DAT").ban_for("9005550100"));
  // Asking three ways has not created the file either.
  EXPECT_FALSE(disk.exists("DGBANS.DAT"));
}

// Only a missing file counts as no bans. One that is there but cannot be opened must not pass for
// an empty one, or banned numbers would get through; the error of the open, 75, comes out to the
// caller.
TEST_F(BanFileTest, UnreadableFileRaisesItsError) {
  disk.set_file("DGBANS.DAT", "900^\r\n");
  disk.fail_call(FileOperation::kOpenForReading, 1, 75);
  EXPECT_EQ(error_of([&] { bans.ban_for("DGLIST.DAT", "9005550100"); }), 75);
}

TEST_F(BanFileTest, LinesKeepTheirNumbersAcrossCommentsAndLastLineWithoutLineEnd) {
  disk.set_file("DGBANS.DAT", "; BBS bans\r\n\r\n900^\tpremium\r\n!9005^");
  const std::vector<BanLine> lines = bans.read_lines("DGBANS.DAT");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line_number, 3);
  EXPECT_EQ(lines[0].reason, "premium");
  EXPECT_EQ(lines[1].line_number, 4);
  EXPECT_TRUE(lines[1].exception);
}

// The reader holds one line, so a line of any length would be a line of any
// size in memory: past 4096 bytes it is refused, by its number, wherever it
// stands (reads of a few bytes at a time cross it).
TEST_F(BanFileTest, ALineLongerThan4096BytesIsRefusedByItsNumber) {
  const std::string longest(4096, '5');
  // The limit counts the line without its end: 4096 bytes pass with CR LF, with LF and with
  // nothing after them, and one byte more is refused in each case.
  for (const std::string& ending : {std::string("\r\n"), std::string("\n"), std::string()}) {
    MemoryFileSystem fresh;
    fresh.cap_reads(7);
    BanFile file = file_on(fresh);
    fresh.set_file("DGBANS.DAT", "1^\r\n" + longest + ending);
    EXPECT_EQ(file.read_lines("DGBANS.DAT").size(), 2u) << "4096 bytes are a line";
    // The long line comes third, after a comment, so the 3 expected below shows that skipped lines
    // count in the error as well.
    fresh.set_file("DGBANS.DAT", "1^\r\n;\r\n" + longest + "5" + ending);
    try {
      file.read_lines("DGBANS.DAT");
      // Reached only when nothing was thrown. The failure has to be recorded by hand, since the
      // checks in the handler would simply not run.
      ADD_FAILURE() << "read a line of 4097 bytes";
    } catch (const BanLineTooLong& error) {
      EXPECT_EQ(error.line_number(), 3);
      EXPECT_EQ(error.number(), 15);
      EXPECT_EQ(error.context(), "DGBANS.DAT");
    }
    // A change has to read the old file first, so it meets the same refusal, and the file keeps
    // its bytes, long line included.
    EXPECT_EQ(error_of([&] { file.add_line("DGBANS.DAT", ban_of("7^"), std::nullopt); }), 15);
    EXPECT_EQ(fresh.file("DGBANS.DAT"), "1^\r\n;\r\n" + longest + "5" + ending);
  }
  disk.set_file("DGBANS.DAT", "9^\r\n" + std::string(100000, 'x'));
  EXPECT_EQ(bans.ban_for("DGLIST.DAT", "9005550100")->line_number, 1) << "read up to the line that decides";
}

TEST_F(BanFileTest, ScreensAndChecksGetTheReasonNotTheFields) {
  disk.set_file("DGBANS.DAT", "  900^\tt=20261201T101500-0500\tr=premium rate\tu=Sysop\r\n");
  const std::optional<BanLine> ban = bans.ban_for("DGLIST.DAT", "9005550100");
  ASSERT_TRUE(ban);
  EXPECT_EQ(ban->reason, "premium rate");
  EXPECT_EQ(bans.matcher("DGBANS.DAT").ban_for("9005550100")->reason, "premium rate");
}

TEST_F(BanFileTest, ExpiredLinesBanNothingForEveryReader) {
  disk.set_file("DGBANS.DAT",
                "900^\te=20261222T063005+0000\tr=just now\r\n"
                "900555^\te=20261222T063006+0000\r\n"
                "!9005550100\te=20200101\r\n"
                "9005^\tlast\r\n");
  EXPECT_EQ(bans.ban_for("DGLIST.DAT", "9005550100")->line_number, 2);
  EXPECT_EQ(bans.ban_for("DGLIST.DAT", "9005440100")->line_number, 4);
  EXPECT_FALSE(bans.ban_for("DGLIST.DAT", "9004440100"));
  // The index gives the same three answers, with line numbers of the file, not places among the
  // lines still in force.
  const BanMatcher matcher = bans.matcher("DGBANS.DAT");
  EXPECT_EQ(matcher.ban_for("9005550100")->line_number, 2);
  EXPECT_EQ(matcher.ban_for("9005440100")->reason, "last");
  EXPECT_FALSE(matcher.ban_for("9004440100"));
}

// The matcher keeps its own open file: a ban file replaced meanwhile does
// not change what it read.
TEST_F(BanFileTest, MatcherAnswersFromTheFileAsItWasMade) {
  disk.set_file("DGBANS.DAT", ";\r\n900^\tone\r\n");
  const BanMatcher matcher = bans.matcher("DGBANS.DAT");
  bans.add_line("DGBANS.DAT", ban_of("!9005^", "new"), std::nullopt, nullptr);
  ASSERT_TRUE(bans.remove_lines("DGBANS.DAT", "900^", std::nullopt).size() == 1);
  const std::optional<BanLine> ban = matcher.ban_for("9005550100");
  ASSERT_TRUE(ban);
  EXPECT_EQ(ban->line_number, 2);
  EXPECT_EQ(ban->reason, "one");
}

// A file before, a ban of 666~, and the exact bytes wanted after. exists tells an empty file from
// a missing one, as before is "" for both.
struct AddCase {
  const char* comment;
  std::string before;  // "" with exists false: no file
  bool exists;
  // Copied to NewBan::first, which puts the line at the top instead of the end.
  bool first;
  std::string after;
};

// The form of an added line: pattern, t= and r=, each parted from the next by one TAB, without a
// line end, since that depends on the file.
const std::string kNewLine = "666~\t" + kAdded + "\tr=prank calls";
// A control byte, bytes above 0x7F, a field nobody knows, a CR alone, a NUL.
const std::string kOddBytes("9\x01\xff^\tx=\x9b\r\n\r\r\n\0;\n", 16);

// The new line takes the line end the file already uses, and CR LF where there is none to copy.
// Added at the end it must first close an open last line, or "555^" and "666~" would run together;
// added at the top it leaves the last line open. A byte order mark stays the first three bytes,
// because it is dropped only at the start of the file. kOddBytes is built with its length, since
// its NUL would otherwise cut it short.
const AddCase kAddCases[] = {
    {"no file: made with CR LF", "", false, false, kNewLine + "\r\n"},
    {"empty file", "", true, false, kNewLine + "\r\n"},
    {"CR LF file", ";bans\r\n900^\r\n", true, false, ";bans\r\n900^\r\n" + kNewLine + "\r\n"},
    {"LF file keeps LF", ";bans\n900^\n", true, false, ";bans\n900^\n" + kNewLine + "\n"},
    {"last line without its end gets one", "900^\r\n555^", true, false, "900^\r\n555^\r\n" + kNewLine + "\r\n"},
    {"first: at the top", ";bans\r\n900^", true, true, kNewLine + "\r\n;bans\r\n900^"},
    {"first in no file", "", false, true, kNewLine + "\r\n"},
    {"first keeps a byte order mark first",
     "\xEF\xBB\xBF"
     "900^\r\n",
     true, true, "\xEF\xBB\xBF" + kNewLine + "\r\n900^\r\n"},
    {"a byte order mark stays put at the end",
     "\xEF\xBB\xBF"
     "900^\r\n",
     true, false,
     "\xEF\xBB\xBF"
     "900^\r\n" +
         kNewLine + "\r\n"},
    {"bytes not understood stay", kOddBytes, true, false, kOddBytes + kNewLine + "\r\n"},
};

TEST_F(BanFileTest, AddKeepsEveryLineAndTheFilesLineEnds) {
  for (const AddCase& row : kAddCases) {
    MemoryFileSystem fresh;
    if (row.exists) fresh.set_file("DGBANS.DAT", row.before);
    BanFile file = file_on(fresh);
    NewBan ban = ban_of("666~", "prank calls");
    ban.first = row.first;
    const BanAdded added = file.add_line("DGBANS.DAT", ban, std::nullopt);
    EXPECT_EQ(added.outcome, BanAdded::Outcome::kAdded) << row.comment;
    // The line handed back has no line end, whatever was written to the file.
    EXPECT_EQ(added.line, kNewLine) << row.comment;
    EXPECT_EQ(fresh.file("DGBANS.DAT"), row.after) << row.comment;
    // The ban file is the only path left, so no temporary file stays behind after success.
    EXPECT_EQ(fresh.paths(), std::vector<std::string>{"DGBANS.DAT"}) << row.comment;
  }
}

// Thirty days from 22 December 06:30:05 is 21 January, the same time of day. An empty reason
// writes no r= field, and the expiry read back equals the one given because it is a whole number
// of seconds.
TEST_F(BanFileTest, AddWritesTheExpiryAndReadsItBack) {
  NewBan ban = ban_of("900^");
  ban.expiry = kNow + std::chrono::hours(24 * 30);
  EXPECT_EQ(bans.add_line("DGBANS.DAT", ban, std::nullopt).line, "900^\t" + kAdded + "\te=20270121T063005+0000");
  const std::vector<BanLine> lines = bans.read_lines("DGBANS.DAT");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].expiry, ban.expiry);
  EXPECT_EQ(lines[0].reason, "");
  EXPECT_TRUE(bans.ban_for("DGLIST.DAT", "9005550100"));
}

TEST_F(BanFileTest, AddOfAPatternThereAlreadyWritesNothing) {
  disk.set_file("DGBANS.DAT", "666~\told reason\r\n900^\te=20200101\r\n");
  const BanAdded present = bans.add_line("DGBANS.DAT", ban_of(" 666~ ", "new reason"), std::nullopt);
  EXPECT_EQ(present.outcome, BanAdded::Outcome::kPresent);
  EXPECT_EQ(present.earlier->line_number, 1);
  EXPECT_EQ(disk.file("DGBANS.DAT"), "666~\told reason\r\n900^\te=20200101\r\n");
  // A change is put in place by renaming, so a count of 0 shows that the file was not even
  // rewritten with the same bytes.
  EXPECT_EQ(disk.calls(FileOperation::kRename), 0);
  EXPECT_EQ(bans.add_line("DGBANS.DAT", ban_of("!555~"), std::nullopt).outcome, BanAdded::Outcome::kAdded);
  EXPECT_EQ(bans.add_line("DGBANS.DAT", ban_of("900^"), std::nullopt).outcome, BanAdded::Outcome::kAdded)
      << "an expired line with the pattern bans nothing";
}

// One earlier file, the pattern to add, and the line that would decide before it. Without an
// expiry the new line is meant to last for good.
struct NeverCase {
  const char* comment;
  std::string file;
  const char* pattern;
  std::optional<BanClock::time_point> expiry;
  long decided_by;  // 0: added
};

// A new line can never decide when an earlier one matches all its numbers and lasts at least as
// long. 555^ takes every number !5550^ could match; 5550^ does not take all of !555^, which also
// matches 5551. Time counts too: the ban that ends on 1 January 2027 leaves an endless exception
// work to do afterwards, but the one that ends in 2028 outlasts an exception ending in January
// 2027.
const NeverCase kNeverCases[] = {
    {"exception after a ban of the same numbers", "555^\r\n", "!5550^", {}, 1},
    {"exception after a ~ ban it lies inside", ";x\r\n0101~\r\n", "!5550101^", {}, 2},
    {"ban after an exception that covers it", "!900^\r\n", "9001234567", {}, 1},
    {"exception wider than the ban is added", "5550^\r\n", "!555^", {}, 0},
    {"an expired ban decides nothing", "555^\te=20200101\r\n", "!5550^", {}, 0},
    {"a ban that ends before the exception does not decide for good",
     "555^\te=20270101T000000Z\r\n",
     "!5550^",
     {},
     0},
    {"a ban that outlives the exception decides", "555^\te=20280101T000000Z\r\n", "!5550^",
     BanClock::time_point(std::chrono::seconds(1800000000)), 1},
};

TEST_F(BanFileTest, AnExceptionAnEarlierLineDecidesIsNotWrittenUnlessFirst) {
  for (const NeverCase& row : kNeverCases) {
    MemoryFileSystem fresh;
    fresh.set_file("DGBANS.DAT", row.file);
    BanFile file = file_on(fresh);
    NewBan ban = ban_of(row.pattern);
    ban.expiry = row.expiry;
    const BanAdded added = file.add_line("DGBANS.DAT", ban, std::nullopt);
    if (row.decided_by == 0) {
      EXPECT_EQ(added.outcome, BanAdded::Outcome::kAdded) << row.comment;
      continue;
    }
    EXPECT_EQ(added.outcome, BanAdded::Outcome::kNeverDecides) << row.comment;
    EXPECT_EQ(added.earlier->line_number, row.decided_by) << row.comment;
    // Refused means not written: the caller learns which line is in the way, and the file keeps
    // its bytes.
    EXPECT_EQ(fresh.file("DGBANS.DAT"), row.file) << row.comment;
    // The same ban is accepted once it goes to the top, where no earlier line can decide before
    // it. The check on front() shows that it really stands first.
    ban.first = true;
    EXPECT_EQ(file.add_line("DGBANS.DAT", ban, std::nullopt).outcome, BanAdded::Outcome::kAdded) << row.comment;
    EXPECT_TRUE(same_ban_key(ban_key(file.read_lines("DGBANS.DAT").front()), row.pattern)) << row.comment;
  }
}

TEST_F(BanFileTest, RemoveTakesEveryLineWithThePatternInAnyCase) {
  disk.set_file("DGBANS.DAT", ";x\r\nabc~\tone\r\n900^\r\n ABC~ \ttwo\r\n!abc~\r\n");
  const std::vector<BanLine> removed = bans.remove_lines("DGBANS.DAT", "abc~", std::nullopt);
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0].reason, "one");
  EXPECT_EQ(removed[1].line_number, 4);
  EXPECT_EQ(disk.file("DGBANS.DAT"), ";x\r\n900^\r\n!abc~\r\n");
  EXPECT_EQ(bans.remove_lines("DGBANS.DAT", "!ABC~", std::nullopt).size(), 1u);
  EXPECT_EQ(disk.file("DGBANS.DAT"), ";x\r\n900^\r\n");
}

// Neither a missing file nor one without the pattern is touched: no file is created, and no rename
// takes place.
TEST_F(BanFileTest, RemoveOfNothingWritesNothingAndMakesNoFile) {
  EXPECT_TRUE(bans.remove_lines("DGBANS.DAT", "900^", std::nullopt).empty());
  EXPECT_FALSE(disk.exists("DGBANS.DAT"));
  disk.set_file("DGBANS.DAT", "555^\r\n");
  EXPECT_TRUE(bans.remove_lines("DGBANS.DAT", "900^", std::nullopt).empty());
  EXPECT_EQ(disk.calls(FileOperation::kRename), 0);
}

TEST_F(BanFileTest, PruneTakesTheExpiredLinesAndKeepsEveryOtherByte) {
  // These must come through byte for byte, with their mixed line ends. An expiry that cannot be
  // read counts as none, so a mistyped date does not cost the file a ban.
  const std::string kept_lines[] = {
      "; header \x9b\r\n",
      "555^\te=20261222T063006+0000\r\n",  // a second to go
      "\t666~\tu=x\te=not a date\n",       // an expiry that cannot be read: kept
      "777^\r\n",
  };
  disk.set_file("DGBANS.DAT", kept_lines[0] + "900^\te=20261222T063005+0000\tr=gone\r\n" + kept_lines[1] +
                                  kept_lines[2] + "!9^\texpires=20200101\r\n" + kept_lines[3] + "1^\te=20200101");
  std::vector<long> told;
  // The callback gets each line taken out, in file order and with its old number; the result is
  // how many there were.
  EXPECT_EQ(bans.prune_lines("DGBANS.DAT", std::nullopt, nullptr,
                             [&](const BanLine& line) { told.push_back(line.line_number); }),
            3u);
  EXPECT_EQ(told, (std::vector<long>{2, 5, 7}));
  EXPECT_EQ(disk.file("DGBANS.DAT"), kept_lines[0] + kept_lines[1] + kept_lines[2] + kept_lines[3]);
  // The first prune has already renamed once, so the second is judged by the count not rising,
  // rather than by 0.
  const int renames = disk.calls(FileOperation::kRename);
  EXPECT_EQ(bans.prune_lines("DGBANS.DAT", std::nullopt, nullptr, [](const BanLine&) {}), 0u);
  EXPECT_EQ(disk.calls(FileOperation::kRename), renames) << "nothing to prune writes nothing";
}

// A fault at each step leaves the old file and no temporary file.
TEST_F(BanFileTest, FailedChangeLeavesTheOldFile) {
  for (FileOperation operation :
       {FileOperation::kCreate, FileOperation::kWrite, FileOperation::kSync, FileOperation::kRename}) {
    MemoryFileSystem fresh;
    // Each change below must have something to do, or it would write nothing and never meet the
    // fault: 900^ is there to be removed and the expired 1^ to be pruned.
    fresh.set_file("DGBANS.DAT", "900^\r\n1^\te=20200101\r\n");
    BanFile file = file_on(fresh);
    // The fault is set before each of the three changes, and as each fails, all of them start from
    // the same old file.
    fresh.fail_call(operation, 1, 61);
    EXPECT_EQ(error_of([&] { file.add_line("DGBANS.DAT", ban_of("666~"), std::nullopt); }), 61);
    fresh.fail_call(operation, 1, 61);
    EXPECT_EQ(error_of([&] { file.remove_lines("DGBANS.DAT", "900^", std::nullopt); }), 61);
    fresh.fail_call(operation, 1, 61);
    EXPECT_EQ(error_of([&] { file.prune_lines("DGBANS.DAT", std::nullopt, nullptr, [](const BanLine&) {}); }), 61);
    EXPECT_EQ(fresh.file("DGBANS.DAT"), "900^\r\n1^\te=20200101\r\n");
    EXPECT_EQ(fresh.paths(), std::vector<std::string>{"DGBANS.DAT"});
  }
}

// True means refused. A TAB would end the pattern early, a line feed would make two lines of it,
// and a ";" turns the line into a comment even after blanks. 3000 digits are refused although the
// reader takes lines of 4096 bytes.
TEST(BanPatternRefusalTest, RefusesWhatCannotBeOneBanLine) {
  EXPECT_FALSE(ban_pattern_refusal("900^"));
  EXPECT_FALSE(ban_pattern_refusal("!900^"));
  for (const std::string& pattern :
       {std::string(), std::string("  "), std::string(";900^"), std::string(" ;900^"), std::string("900^\tx"),
        std::string("900\n"), std::string("!"), std::string(3000, '9')}) {
    EXPECT_TRUE(ban_pattern_refusal(pattern)) << '"' << pattern.substr(0, 10) << '"';
  }
}

}  // namespace
}  // namespace dg
