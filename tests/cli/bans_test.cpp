// Bans on the command line: ban, unban and bans; check answering 3 with the
// ban on standard error; add and import refusing a banned number; where the
// ban file is found.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/fakes/fixed_host.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::FixedHost;
using testing::kAnnLines;
using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

// This number begins with 900, so the fixture's ban file catches a caller who is on the list as
// well. That lets the tests tell a ban's status 3 apart from the plain found and absent answers.
const std::string kTrollLines = stored("9005550100", "Bad Guy", "Troll");
// FixedHost's clock, in the ban file's form (the zone fixed to UTC).
const std::string kAdded = "t=20261222T063005+0000";

// The pattern forms used here can be read off the expected results: 900^ matches numbers beginning
// with 900, 666~ matches 666 inside a number, 555*99 lets other digits stand at the star, and a
// leading ! makes an exception. The first line that matches decides, so the order of lines in the
// file matters.
class BansTest : public ::testing::Test {
 protected:
  // The time zone must be set before a command runs, because ban stamps lines with a zone offset
  // and kAdded expects +0000.
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    disk.set_file("DGLIST.DAT", kAnnLines + kTrollLines);
    disk.set_file("dgbans.dat", "; bans\r\n!9005550199\r\n900^\tpremium rate\r\n666~\r\n");
  }
  // Passes the fixture's host to the command, so a test can set host.variables first and have the
  // command see them. Calling run_cli directly leaves this host out.
  testing::CliRun run(std::vector<std::string> args) {
    return run_cli(disk, std::move(args), [this](CliEnvironment& environment) { environment.host = &host; });
  }

  MemoryFileSystem disk;
  FixedHost host;
};

TEST_F(BansTest, CheckOfABannedNumberIsStatus3WithTheBanOnStandardError) {
  auto banned = run({"check", "9005550100"});
  EXPECT_EQ(banned.status, 3);
  EXPECT_EQ(banned.out, "9005550100\tBad Guy\tTroll\n");
  EXPECT_EQ(banned.err, "dialguard: 9005550100 is banned by dgbans.dat line 3 (900^): premium rate\n");
  auto absent = run({"check", "555-666-0000"});
  EXPECT_EQ(absent.status, 3) << "banned, though not on the list";
  EXPECT_EQ(absent.err, "dialguard: 555-666-0000 is banned by dgbans.dat line 4 (666~)\n");
  auto quiet = run({"check", "-q", "9005550100"});
  EXPECT_EQ(quiet.status, 3);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(run({"check", "9005550199"}).status, 1) << "the exception comes first";
  EXPECT_EQ(run({"check", "5550101234"}).status, 0);
}

TEST_F(BansTest, AddRefusesABannedNumberWithStatus3UnlessForced) {
  // With its hyphens the number is exactly 10 characters, so it passes add's length rule and the
  // ban is what refuses it.
  auto refused = run({"add", "900-111-22", "New Guy", "Pest"});
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.err,
            "dialguard: 900-111-22 is banned by dgbans.dat line 3 (900^): premium rate; add --force adds it "
            "anyway\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kTrollLines);
  EXPECT_EQ(run({"add", "--force", "900-111-22", "New Guy", "Pest"}).status, 0);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kTrollLines + stored("900-111-22", "New Guy", "Pest"));
}

TEST_F(BansTest, ImportSkipsBannedRowsWithStatus3) {
  disk.set_file("in.csv", "number,real_name,handle\r\n9001112222,A,B\r\n5550105555,Cy Young,Ace\r\n");
  auto imported = run({"import", "in.csv"});
  EXPECT_EQ(imported.status, 3);
  EXPECT_EQ(imported.err,
            "dialguard: in.csv: line 2: 9001112222 is banned by dgbans.dat line 3 (900^): premium rate; skipped\n"
            "dialguard: import: 1 added, 1 skipped\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kTrollLines + stored("5550105555", "Cy Young", "Ace"));
}

// A number the list keeps in code page 437 (0x89 for ë) is quoted once in
// UTF-8, as the pattern beside it is, whichever command refuses it.
TEST_F(BansTest, BannedNumberOutsideAsciiIsQuotedInTheTextTyped) {
  disk.set_file("dgbans.dat", "Zo\x89^\tno\r\n");
  disk.set_file("in.csv",
                "number,real_name,handle\r\nZo\xc3\xab"
                "1234567,A,B\r\n");
  // The literal is split after \xab because a hex escape takes in as many hex digits as follow;
  // joined up, the 1234567 would become part of the escape.
  const std::string ban =
      "Zo\xc3\xab"
      "1234567 is banned by dgbans.dat line 1 (Zo\xc3\xab^): no";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"check",
        "Zo\xc3\xab"
        "1234567"},
       "dialguard: " + ban + "\n"},
      {{"add",
        "Zo\xc3\xab"
        "1234567",
        "A", "B"},
       "dialguard: " + ban + "; add --force adds it anyway\n"},
      {{"import", "in.csv"},
       "dialguard: in.csv: line 2: " + ban + "; skipped\ndialguard: import: 0 added, 1 skipped\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"--encoding", "utf8"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto refused = run(args);
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.err, c.err);
  }
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kTrollLines);
}

TEST_F(BansTest, BanAddsALineAndUnbanTakesItAway) {
  auto banned = run({"ban", "555*99", "prank calls"});
  EXPECT_EQ(banned.status, 0);
  EXPECT_EQ(disk.file("dgbans.dat"),
            "; bans\r\n!9005550199\r\n900^\tpremium rate\r\n666~\r\n555*99\t" + kAdded + "\tr=prank calls\r\n");
  EXPECT_EQ(run({"check", "5550000099"}).status, 3);
  // The repeat gives no reason and is still refused, so the pattern alone is what counts as a
  // duplicate.
  auto again = run({"ban", "555*99"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "dialguard: dgbans.dat holds 555*99 already (line 5); nothing was changed\n");
  // The printed line has the pattern and reason without the added stamp, and the file returns to
  // its earlier bytes.
  auto unbanned = run({"unban", "555*99"});
  EXPECT_EQ(unbanned.status, 0);
  EXPECT_EQ(unbanned.out, "555*99\tprank calls\n");
  EXPECT_EQ(disk.file("dgbans.dat"), "; bans\r\n!9005550199\r\n900^\tpremium rate\r\n666~\r\n");
  auto none = run({"unban", "555*99"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "dialguard: dgbans.dat holds no pattern 555*99\n");
}

TEST_F(BansTest, BanRefusesWhatCannotBeOnePatternLine) {
  // An empty pattern has nothing to match, a leading semicolon would turn the line into a comment,
  // and a tab would end the pattern early.
  for (const char* pattern : {"", ";900^", "900\t^"}) {
    auto refused = run({"ban", pattern});
    EXPECT_EQ(refused.status, 2) << pattern;
  }
  // 900^ is already in the file, which by itself would give status 1. Status 2 shows that the line
  // break in the reason is caught before the duplicate test.
  EXPECT_EQ(run({"ban", "900^", "two\nlines"}).status, 2);
  EXPECT_EQ(disk.file("dgbans.dat"), "; bans\r\n!9005550199\r\n900^\tpremium rate\r\n666~\r\n");
}

TEST_F(BansTest, BansListsThePatternsInTheOrderTried) {
  auto listed = run({"bans"});
  EXPECT_EQ(listed.status, 0);
  // The four columns are pattern, reason, added and expires. Empty ones keep their tabs, so the
  // column count stays fixed, and the comment line is left out.
  EXPECT_EQ(listed.out, "!9005550199\t\t\t\n900^\tpremium rate\t\t\n666~\t\t\t\n");
}

TEST_F(BansTest, BanAndUnbanAreLogged) {
  host.variables["DIALGUARD_LOG"] = "changes.log";
  run({"ban", "555*99", "prank calls"});
  run({"unban", "666~"});
  EXPECT_EQ(disk.file("changes.log"),
            "2026-12-22T06:30:05Z\tpts/3\tsysop\tban\t555*99\tprank calls\n"
            "2026-12-22T06:30:05Z\tpts/3\tsysop\tunban\t666~\t\n");
}

TEST_F(BansTest, BanFileNamedByOptionOrSettingAndMissingOneBansNothing) {
  // This file bans 555 numbers and dgbans.dat does not, so the status of checking 5550101234
  // reveals which of the two was read.
  disk.set_file("bbs/phone.bad", "555^\r\n");
  host.variables["DIALGUARD_BANS"] = "bbs/phone.bad";
  EXPECT_EQ(run({"check", "5550101234"}).status, 3);
  EXPECT_EQ(run({"--bans", "dgbans.dat", "check", "5550101234"}).status, 0) << "the option comes first";
  // dgbans.dat would ban this number, so status 0 also shows that a missing file named by option
  // does not fall back to the default one.
  EXPECT_EQ(run({"--bans", "none.dat", "check", "9005550100"}).status, 0);
  EXPECT_FALSE(disk.exists("none.dat"));
  EXPECT_EQ(run_cli(disk, {"check", "5550101234"}).status, 0) << "no environment: DGBANS.DAT beside the list";
}

TEST_F(BansTest, BanFileBesideAListNamedByPath) {
  disk.set_file("bbs/DGLIST.DAT", kAnnLines);
  disk.set_file("bbs/DGBANS.DAT", "5550101234\tbeside\r\n");
  auto banned = run({"--list", "bbs/DGLIST.DAT", "check", "5550101234"});
  EXPECT_EQ(banned.status, 3);
  EXPECT_EQ(banned.err, "dialguard: 5550101234 is banned by bbs/DGBANS.DAT line 1 (5550101234): beside\n");
  // The dgbans.dat from SetUp already holds 666~ and would answer 1 as a duplicate; status 0 shows
  // that the file beside the named list is the one changed.
  EXPECT_EQ(run({"--list", "bbs/DGLIST.DAT", "ban", "666~"}).status, 0);
  EXPECT_EQ(disk.file("bbs/DGBANS.DAT"), "5550101234\tbeside\r\n666~\t" + kAdded + "\r\n");
}

// A BBS's own file: its fields are read, never shown raw, and every line
// the program does not write stays as it was.
TEST_F(BansTest, TheBbsFileIsReadAsItStands) {
  const std::string bbs_file =
      "; phone.can\n"
      "  900^\tt=20261201T101500-0500\tr=premium rate\tu=Sysop\tprot=telnet\n"
      "666~\tt=20261201T101500-0500\te=20261215\tr=prank calls\n"
      "555*99\tx=1\n";
  disk.set_file("dgbans.dat", bbs_file);
  auto banned = run({"check", "9005550100"});
  EXPECT_EQ(banned.status, 3);
  EXPECT_EQ(banned.err, "dialguard: 9005550100 is banned by dgbans.dat line 2 (900^): premium rate\n");
  // The clock stands at 22 December 2026 and the line has e=20261215, so the ban has lapsed and
  // the answer is the ordinary 1 for an absent number.
  EXPECT_EQ(run({"check", "5556660000"}).status, 1) << "the 666~ ban expired on 15 December";
  auto listed = run({"bans"});
  EXPECT_EQ(listed.out,
            "900^\tpremium rate\t20261201T101500-0500\t\n"
            "666~\tprank calls\t20261201T101500-0500\t20261215\n"
            "555*99\tx=1\t\t\n");  // text that is no BBS field is the reason
  auto csv = run({"bans", "--format", "csv"});
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), "pattern,reason,added,expires\r");
  // Prune prints the expired line it removes in the listing's form. The lines left keep their
  // indentation and the fields that the listing does not show, such as u= and prot=.
  auto pruned = run({"bans", "--prune"});
  EXPECT_EQ(pruned.status, 0);
  EXPECT_EQ(pruned.out, "666~\tprank calls\t20261201T101500-0500\t20261215\n");
  EXPECT_EQ(disk.file("dgbans.dat"),
            "; phone.can\n  900^\tt=20261201T101500-0500\tr=premium rate\tu=Sysop\tprot=telnet\n555*99\tx=1\n");
  EXPECT_EQ(run({"bans", "--prune"}).out, "");
}

TEST_F(BansTest, BanWritesTheDatesAndReasonInTheBbsForm) {
  // The file ends its lines with LF alone, and the added lines must follow that instead of
  // bringing in CR LF.
  disk.set_file("dgbans.dat", "555^\n");
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"ban", "900^", "--reason", "premium rate", "--expires", "30d"},
       "900^\t" + kAdded + "\te=20270121T063005+0000\tr=premium rate"},
      {{"ban", "901^", "--expires", "2027-01-31"}, "901^\t" + kAdded + "\te=20270131T000000+0000"},
      {{"ban", "902^", "--expires", "20270131T180000+0100"}, "902^\t" + kAdded + "\te=20270131T170000+0000"},
      {{"ban", "903^", "a = b"}, "903^\t" + kAdded + "\tr=a = b"},
  };
  std::string expected = "555^\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    auto banned = run(c.args);
    EXPECT_EQ(banned.status, 0) << banned.err;
    expected += c.line + "\n";
    EXPECT_EQ(disk.file("dgbans.dat"), expected);
  }
  EXPECT_EQ(run({"check", "9030000000"}).err,
            "dialguard: 9030000000 is banned by dgbans.dat line 5 (903^): a = b\n");
}

TEST_F(BansTest, BanRefusesAnExpiryItCannotUseOrThatHasPassed) {
  // 99999d and 3020 lie past what the clock can count: refused, never wrapped.
  for (const char* when : {"yesterday", "0d", "20261301", "30", "2026-12-01", "99999d", "3020-01-01"}) {
    auto refused = run({"ban", "900^", "--expires", when});
    EXPECT_EQ(refused.status, 2) << when;
    EXPECT_NE(refused.err.find("--expires"), std::string::npos) << when;
  }
  // A reason may be an operand or an option, but not both. As 900^ is already banned, status 2
  // rather than 1 shows that the arguments are judged first.
  EXPECT_EQ(run({"ban", "900^", "one", "--reason", "two"}).status, 2);
  EXPECT_EQ(run({"ban", "900^", "--reason", "a\tb"}).status, 2);
  EXPECT_EQ(disk.file("dgbans.dat"), "; bans\r\n!9005550199\r\n900^\tpremium rate\r\n666~\r\n");
}

TEST_F(BansTest, AnExceptionThatCouldNeverDecideIsRefusedUnlessFirst) {
  auto refused = run({"ban", "!900555^"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(
      refused.err,
      "dialguard: !900555^ would never decide: dgbans.dat line 3 (900^) comes first and matches every number "
      "it could; nothing was changed (ban --first puts it at the top)\n");
  EXPECT_EQ(run({"check", "9005550123"}).status, 3);
  // With --first the line goes above even the opening comment, ahead of 900^, and 9005550123 then
  // changes from banned to merely absent.
  EXPECT_EQ(run({"ban", "--first", "!900555^"}).status, 0);
  EXPECT_EQ(disk.file("dgbans.dat"),
            "!900555^\t" + kAdded + "\r\n; bans\r\n!9005550199\r\n900^\tpremium rate\r\n666~\r\n");
  EXPECT_EQ(run({"check", "9005550123"}).status, 1);
}

TEST_F(BansTest, ALineTooLongIsAnErrorNamingIt) {
  disk.set_file("dgbans.dat", "1^\r\n" + std::string(5000, '9') + "\r\n");
  for (std::vector<std::string> args : {std::vector<std::string>{"check", "5550101234"},
                                        std::vector<std::string>{"bans"}, std::vector<std::string>{"ban", "7^"}}) {
    auto failed = run(args);
    EXPECT_EQ(failed.status, 2) << args[0];
    EXPECT_EQ(failed.err,
              "dialguard: dgbans.dat: line 2 is longer than 4096 bytes, which no ban line is (error 15)\n")
        << args[0];
  }
}

}  // namespace
}  // namespace dg
