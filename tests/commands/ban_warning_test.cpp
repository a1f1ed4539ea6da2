// The full-screen Check and Add with a ban file: the warning on rows 16 and
// 17 in the duplicate warning's colours, Add's choice, and every screen
// cell for cell as without bans when no ban matches.
#include "commands/ban_warning.h"

#include <gtest/gtest.h>

#include "commands/add_command.h"
#include "commands/check_command.h"
#include "commands/init_command.h"
#include "store/list/change_log.h"
#include "tests/commands/command_fixture.h"
#include "tests/fakes/fixed_host.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/screen_text.h"

namespace dg {
namespace {

using testing::centred;
using testing::colour_at;
using testing::CommandFixture;
using testing::FileOperation;
using testing::FixedHost;
using testing::kAnnLines;
using testing::screen_dump;
using testing::stored;

const std::string kTroll = stored("9005550100", "Bad Guy", "Troll");

class BanWarningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.set_list(kAnnLines + kTroll);
    f.disk.set_file("DGBANS.DAT", "; bans\r\n900^\tpremium rate\r\n666~\r\n");
    f.context.bans = &bans;
  }
  // Each fixture's disk has a ban file reader of its own.
  const BanFile& bans_on(CommandFixture& fixture) {
    readers_.push_back(std::make_unique<BanFile>(fixture.watched, std::nullopt));
    return *readers_.back();
  }
  CommandFixture f;
  BanFile bans{f.watched, std::nullopt};
  std::vector<std::unique_ptr<BanFile>> readers_;
};

// The warning as Check and Add show it, before anything else is asked or
// scanned.
struct WarningCase {
  const char* name;
  void (*command)(CommandContext&);
  const char* command_text;
  const char* typed;  // up to the warning, which is looked at then
  char looked_at;     // the key typed at the first look
  const char* after;  // to the end of the command
};

class BanWarningShownTest : public BanWarningTest, public ::testing::WithParamInterface<WarningCase> {};

TEST_P(BanWarningShownTest, BeforeTheNextQuestionOrTheScan) {
  const WarningCase& c = GetParam();
  f.type(c.typed);
  f.type_and_look(c.looked_at);
  f.type(c.after);
  EXPECT_TRUE(f.run(c.command, c.command_text));
  EXPECT_EQ(f.looked_row(0, 16), "Number is banned!");
  EXPECT_EQ(f.looked_row(0, 17), "Reason   : premium rate");
}

INSTANTIATE_TEST_SUITE_P(Commands, BanWarningShownTest,
                         ::testing::Values(WarningCase{"Check", check_command, ".c", "9005550100\r", 'c', " "},
                                           WarningCase{"Add", add_command, ".a", "New Guy\rPest\r9001112222\r",
                                                       'b', "n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BanWarningTest, CheckShowsTheWarningBeforeTheScanAndKeepsItThrough) {
  f.type("9005550100\r");
  f.type_and_look('c');
  f.type(" ");
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(f.looked_row(0, 11), "Real Name: Bad Guy");  // the match is shown as ever
  EXPECT_EQ(testing::row_trimmed(f.console, 16), "Number is banned!");
  EXPECT_NE(testing::row_trimmed(f.console, 20).find("End of Search."), std::string::npos);
  EXPECT_EQ(colour_at(f.console, 16, 1), "13/0*");  // as "Number already exists!"
  EXPECT_EQ(colour_at(f.console, 17, 1), "7/0");
  EXPECT_EQ(colour_at(f.console, 17, 12), "14/0");
}

TEST_F(BanWarningTest, TheReasonIsTheBbsFieldNeverTheRawFields) {
  f.disk.set_file("DGBANS.DAT", "  900^\tt=20261201T101500-0500\tr=premium rate\tu=Sysop\r\n");
  f.type("9005550100\rc ");
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(testing::row_trimmed(f.console, 17), "Reason   : premium rate");
  f.disk.set_file("DGBANS.DAT", "900^\tt=20261201T101500-0500\r\n");
  f.type("9005550100\rc ");
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(testing::row_trimmed(f.console, 17), "Reason   : matches 900^");
}

TEST_F(BanWarningTest, BanWithoutAReasonShowsItsPattern) {
  f.type("5556660000\r ");
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(testing::row_trimmed(f.console, 17), "Reason   : matches 666~");
}

// A reason longer than row 17 is cut there: the rows below are the
// dialogue's (Check's end line, Add's duplicate warning).
TEST_F(BanWarningTest, ALongReasonKeepsToItsRow) {
  f.disk.set_file("DGBANS.DAT", "900^\t" + std::string(69, 'r') + std::string(200, 'x') + "\r\n");
  f.type("9005550100\r");
  f.type_and_look('c');
  f.type(" ");
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(f.looked_row(0, 17), "Reason   : " + std::string(69, 'r'));
  for (int row : {18, 19}) EXPECT_EQ(f.looked_row(0, row), "") << row;
  EXPECT_NE(testing::row_trimmed(f.console, 20).find("End of Search."), std::string::npos);
}

TEST_F(BanWarningTest, AddAsksAndAbortDropsTheEntryWithoutAScan) {
  f.type("New Guy\rPest\r9001112222\r");
  f.type_and_look('b');
  f.type_and_look('n');
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.looked_row(0, 24), centred("a[B]ort   [A]dd anyway"));
  EXPECT_EQ(f.looked_row(1, 16), "");
  EXPECT_EQ(f.looked_row(1, 17), "");
  EXPECT_EQ(f.looked_row(1, 15), "Another?");
  EXPECT_EQ(f.list_bytes(), kAnnLines + kTroll);
}

TEST_F(BanWarningTest, AddAnywayGoesOnToTheDuplicateScan) {
  f.type("Bad Guy\rTroll\r9005550100\r");
  f.type_and_look('a');
  f.type_and_look('a');
  f.type("n");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.looked_row(1, 16), "");
  EXPECT_EQ(f.looked_row(1, 18), "Number already exists!");
  EXPECT_EQ(f.list_bytes(), kAnnLines + kTroll + kTroll);
}

// A ban file that cannot be read stops nobody: row 23 says so once in the
// command, the number is checked as if there were no ban file, and the
// trap is never asked (no Retry that could only fail again).
TEST_F(BanWarningTest, UnusableBanFileIsAWarningOnceAndTheNumberIsCheckedWithoutIt) {
  const std::string kNotice = "Ban file unusable (Path/File Access): number checked as if there were none";
  f.disk.fail_call(FileOperation::kOpenForReading, 1, 75);
  f.type("9005550100\r");
  f.type_and_look('c');
  f.type(" ");
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(f.looked_row(0, 23), centred(kNotice));
  EXPECT_EQ(colour_at(f.console, 23, 40), "15/1*");  // the trap's colours
  EXPECT_EQ(f.looked_row(0, 11), "Real Name: Bad Guy");
  EXPECT_EQ(f.looked_row(0, 16), "") << "not banned, as without a ban file";

  // Add: every entry of the command is checked without bans, and stored.
  CommandFixture g;
  g.set_list(kAnnLines);
  g.context.bans = &bans_on(g);
  g.disk.set_file("DGBANS.DAT", std::string(5000, '9') + "\r\n900^\r\n");
  g.type("New Guy\rPest\r9001112222\r");
  g.type_and_look('y');
  g.type("Cy Dahl\rOwl\r9001113333\r");
  g.type_and_look('n');
  EXPECT_TRUE(g.run(add_command, ".a"));
  const std::string kLongLine = "Ban file unusable (String Too Long): number checked as if there were none";
  EXPECT_EQ(g.looked_row(0, 23), centred(kLongLine));
  EXPECT_EQ(g.looked_row(1, 23), centred(kLongLine));
  EXPECT_EQ(g.looked_row(1, 16), "");
  EXPECT_EQ(g.list_bytes(),
            kAnnLines + stored("9001112222", "New Guy", "Pest") + stored("9001113333", "Cy Dahl", "Owl"));
}

TEST_F(BanWarningTest, BanFileThatIsAFolderOrHasALineTooLongIsUnusableToo) {
  for (const char* why : {"folder", "long line"}) {
    CommandFixture g;
    g.set_list(kAnnLines + kTroll);
    g.context.bans = &bans_on(g);
    if (std::string(why) == "folder") {
      g.disk.fail_call(FileOperation::kOpenForReading, 1, 75);
    } else {
      g.disk.set_file("DGBANS.DAT", std::string(5000, '9') + "\r\n900^\r\n");
    }
    g.type("9005550100\r");
    g.type_and_look('q');
    EXPECT_TRUE(g.run(check_command, ".c")) << why;
    EXPECT_NE(g.looked_row(0, 23).find("Ban file unusable ("), std::string::npos) << why;
    EXPECT_EQ(g.looked_row(0, 16), "") << why;
  }
}

// The same keys with no ban file set up, no ban file on disk, and a ban
// file that bans none of the numbers: every screen the same.
TEST(BanWarningUnused, ScreensAreCellForCellAsWithoutBans) {
  const char* keys_check = "5550101234\rc ";
  const char* keys_add = "Cy Dahl\rOwl\r5550101234\rbY\rDi\rWren\r5550109999\rn";
  std::vector<std::string> screens[3];
  for (int setup = 0; setup < 3; ++setup) {
    CommandFixture f;
    f.set_list(kAnnLines);
    BanFile bans{f.watched, std::nullopt};
    if (setup > 0) f.context.bans = &bans;
    if (setup == 2) f.disk.set_file("DGBANS.DAT", "900^\r\n!555^\r\n5550101234\r\n");
    using Command = void (*)(CommandContext&);
    for (auto [command, keys] : {std::pair<Command, const char*>{check_command, keys_check},
                                 std::pair<Command, const char*>{add_command, keys_add}}) {
      for (const char* key = keys; *key != '\0'; ++key) f.type_and_look(*key);
      EXPECT_TRUE(f.run(command, "."));
      screens[setup].insert(screens[setup].end(), f.looks().begin(), f.looks().end());
      screens[setup].push_back(screen_dump(f.console));
    }
  }
  EXPECT_EQ(screens[1], screens[0]) << "no ban file";
  EXPECT_EQ(screens[2], screens[0]) << "no ban that matches";
}

TEST(FullScreenChangeLogTest, AddAndInitAreLogged) {
  CommandFixture f;
  f.set_list(kAnnLines);
  FixedHost host;
  host.variables["DIALGUARD_LOG"] = "changes.log";
  ChangeLog log(f.watched, host);
  f.context.change_log = &log;
  f.type("Cy Dahl\rOwl\r5550105555\rn");
  EXPECT_TRUE(f.run(add_command, ".a"));
  f.type("YBo Tran\rKite\r5550109876\r ");
  EXPECT_EQ(testing::outcome_of(init_command, f.context), testing::CommandOutcome::kReturned);
  EXPECT_EQ(f.disk.file("changes.log"),
            "2026-12-22T06:30:05Z\tpts/3\tsysop\tadd\t5550105555\tCy Dahl\tOwl\n"
            "2026-12-22T06:30:05Z\tpts/3\tsysop\tinit\t5550109876\tBo Tran\tKite\n");
}

TEST(FullScreenChangeLogTest, FailedLogLineGoesThroughTheTrapAndRetryWritesItOnce) {
  CommandFixture f;
  f.set_list(kAnnLines);
  FixedHost host;
  host.variables["DIALGUARD_LOG"] = "changes.log";
  f.disk.set_file("changes.log", "");
  ChangeLog log(f.watched, host);
  f.context.change_log = &log;
  f.disk.fail_call(FileOperation::kWrite, 2, 61);  // the record's write is the first
  f.type("Cy Dahl\rOwl\r5550105555\r");
  f.type_and_look('r');
  f.type("n");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.looked_row(0, 24), centred("[R]etry or [A]bort"));
  EXPECT_EQ(f.list_bytes(), kAnnLines + stored("5550105555", "Cy Dahl", "Owl"));
  EXPECT_EQ(f.disk.file("changes.log"), "2026-12-22T06:30:05Z\tpts/3\tsysop\tadd\t5550105555\tCy Dahl\tOwl\n");
}

}  // namespace
}  // namespace dg
