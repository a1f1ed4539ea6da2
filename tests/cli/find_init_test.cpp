// dialguard find and init: Find's rule on the command line, and a new list
// that appears whole, keeping the old one in DGLIST.BAK.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/fakes/fixed_host.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::FixedHost;
using testing::kAnnLines;
using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

// Runs find and init on an in-memory disk and compares status, output and the files left behind.
// The find tests search small lists and expect status 0 for a match, 1 for none and 2 for a
// failure. The init tests share a fixture whose host names a change log, and follow the list, its
// backup and that log through a new, a refused, a forced and a failed init. The last test searches
// a code page 437 list with text typed in UTF-8.
const std::string kBoDashedLines = stored("555-010-9876", "Bo Tran", "Kite");
const std::string kDiLines = stored("5550104567", "Di Shaw", "=Gamer=");

TEST(FindTest, FindsDigitsInNumbersAndTextInNamesAndHandlesInAnyCase) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kAnnLines + kBoDashedLines + kDiLines);
  // "0109876" is no substring of "555-010-9876" as stored; it matches once the dashes are dropped,
  // giving 5550109876. "555010" matches all three numbers the same way, and the output still shows
  // each number with its stored punctuation.
  const struct {
    std::string text;
    int status;
    std::string out;
  } cases[] = {
      {"0109876", 0, "555-010-9876\tBo Tran\tKite\n"},  // digits, whatever punctuation the list has
      {"010-9876", 0, "555-010-9876\tBo Tran\tKite\n"},
      {"kITE", 0, "555-010-9876\tBo Tran\tKite\n"},  // handle, any case
      {"lee", 0, "5550101234\tAnn Lee\tQuill\n"},    // real name
      {"=gam", 0, "5550104567\tDi Shaw\t=Gamer=\n"},
      {"555010", 0, "5550101234\tAnn Lee\tQuill\n555-010-9876\tBo Tran\tKite\n5550104567\tDi Shaw\t=Gamer=\n"},
      {"Zed", 1, ""},
  };
  for (const auto& c : cases) {
    auto found = run_cli(disk, {"find", c.text});
    EXPECT_EQ(found.status, c.status) << c.text;
    EXPECT_EQ(found.out, c.out) << c.text;
    EXPECT_EQ(found.err, "") << c.text;
  }
  // The CSV form adds a header row and ends lines with CR LF, where the default form has tabs, LF
  // and no header.
  EXPECT_EQ(run_cli(disk, {"find", "--format", "csv", "Kite"}).out,
            "number,real_name,handle\r\n555-010-9876,Bo Tran,Kite\r\n");
}

TEST(FindTest, EmptyTextOrMissingListIsStatus2) {
  MemoryFileSystem disk;
  // Run before the list exists, so the missing file is what fails here. The list is then made,
  // which leaves the empty text as the cause of the second failure.
  EXPECT_EQ(run_cli(disk, {"find", "Ann"}).status, 2);
  disk.set_file("DGLIST.DAT", kAnnLines);
  EXPECT_EQ(run_cli(disk, {"find", ""}).status, 2);
}

class InitTest : public ::testing::Test {
 protected:
  // Names a change log for every init test, so they can check that a successful init is recorded
  // and a failed one is not.
  void SetUp() override { host.variables["DIALGUARD_LOG"] = "changes.log"; }
  testing::CliRun run(std::vector<std::string> args) {
    return run_cli(disk, std::move(args), [this](CliEnvironment& environment) { environment.host = &host; });
  }
  // "init" must stay the first element: the forced runs insert "--force" at begin() + 1, right
  // after it.
  const std::vector<std::string> kInit = {"init", "--real-name", "Sam Sysop", "--handle", "Root", "5550100000"};
  const std::string kSysopLines = stored("5550100000", "Sam Sysop", "Root");
  MemoryFileSystem disk;
  FixedHost host;
};

TEST_F(InitTest, NewListHoldsTheSysopRecordWrittenBesideAndRenamed) {
  auto made = run(kInit);
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kSysopLines);
  EXPECT_EQ(disk.synced_file("DGLIST.DAT"), kSysopLines);
  // One rename puts the new list in place. With no old list there is no backup to rename, unlike a
  // forced init, which needs two.
  EXPECT_EQ(disk.calls(FileOperation::kRename), 1);
  EXPECT_FALSE(disk.exists("DGLIST.BAK"));
  // Searches from the tab before "init", so whatever the log line holds ahead of it is left
  // unchecked.
  EXPECT_NE(disk.file("changes.log").find("\tinit\t5550100000\tSam Sysop\tRoot\n"), std::string::npos);
}

TEST_F(InitTest, ExistingListIsRefusedWithStatus1UnlessForcedThenKeptInTheBackup) {
  // The list is stored in lower case and still has to be found as the default list. The older
  // backup is planted to show that a refusal leaves it alone and a forced init replaces it.
  disk.set_file("dglist.dat", kAnnLines + kBoDashedLines);
  disk.set_file("DGLIST.BAK", "an older backup");
  auto refused = run(kInit);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "dialguard: init: dglist.dat exists; nothing was changed (init --force replaces it, keeping it as "
            "DGLIST.BAK)\n");
  EXPECT_EQ(disk.file("dglist.dat"), kAnnLines + kBoDashedLines);
  EXPECT_EQ(disk.file("DGLIST.BAK"), "an older backup");

  std::vector<std::string> forced = kInit;
  forced.insert(forced.begin() + 1, "--force");
  auto replaced = run(forced);
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(disk.file("dglist.dat"), kSysopLines);
  EXPECT_EQ(disk.file("DGLIST.BAK"), kAnnLines + kBoDashedLines);
  EXPECT_FALSE(disk.exists("DGLIST.DAT"));  // the list keeps its own spelling
}

TEST_F(InitTest, FailedWriteLeavesTheOldListWhole) {
  disk.set_file("DGLIST.DAT", kAnnLines);
  std::vector<std::string> forced = kInit;
  forced.insert(forced.begin() + 1, "--force");
  // The first rename is the backup's, the second the new list's.
  disk.fail_call(FileOperation::kRename, 2, 61);
  // The backup's rename has succeeded by now, so this checks the later failure: the old list must
  // still stand under its own name, and no change may be logged.
  auto failed = run(forced);
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.err, "dialguard: DGLIST.DAT: Disk Full (error 61): nothing was changed\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  EXPECT_FALSE(disk.exists("changes.log"));
}

TEST_F(InitTest, MissingNamesOrABadNumberAreStatus2AndNoListIsMade) {
  const std::vector<std::string> cases[] = {
      {"init", "--handle", "Root", "5550100000"},
      {"init", "--real-name", "Sam", "5550100000"},
      {"init", "--real-name", "Sam", "--handle", "Root", "555-0100"},
  };
  // No case may leave a list behind. If one did, the next run could be refused because a list
  // exists, which is status 1, and its own mistake would go untested.
  for (const auto& args : cases) {
    EXPECT_EQ(run(args).status, 2);
    EXPECT_FALSE(disk.exists("DGLIST.DAT"));
  }
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// Find folds the case of every letter the list's code page holds in both
// cases, typed in UTF-8 or found in the list's bytes.
TEST(FindLetterCase, EveryLetterOfTheCodePageInEitherCaseFindsTheOther) {
  testing::MemoryFileSystem disk;
  // In code page 437, 0x90 is 'É', 0x82 'é', 0x8E 'Ä' and 0x85 'à'. Upper and lower case of these
  // letters are unrelated bytes, so folding A to Z alone would not join "JOS\x90" with "Jos\x82".
  // The page has no 'À', which is why "voilà" is tried in lower case only.
  disk.set_file("DGLIST.DAT", testing::stored("5550100001", "JOS\x90 Lee", "q") +
                                  testing::stored("5550100002", "Jos\x82 Ruiz",
                                                  "\x8E"
                                                  "nne") +
                                  testing::stored("5550100003", "Ren\x82\x82", "Voil\x85"));
  const struct {
    const char* typed;
    std::string out;
  } cases[] = {
      {"jos\u00e9", "5550100001\tJOS\u00c9 Lee\tq\n5550100002\tJos\u00e9 Ruiz\t\u00c4nne\n"},
      {"JOS\u00c9", "5550100001\tJOS\u00c9 Lee\tq\n5550100002\tJos\u00e9 Ruiz\t\u00c4nne\n"},
      {"\u00e4NNE", "5550100002\tJos\u00e9 Ruiz\t\u00c4nne\n"},
      {"REN\u00c9\u00c9", "5550100003\tRen\u00e9\u00e9\tVoil\u00e0\n"},
      {"voil\u00e0", "5550100003\tRen\u00e9\u00e9\tVoil\u00e0\n"},
      {"\u00f6", ""},  // no record holds 'ö' or 'Ö'
  };
  for (const auto& c : cases) {
    // The expected output is UTF-8 too, so --encoding has to cover both the typed text and what is
    // printed.
    auto run = testing::run_cli(disk, {"--encoding", "utf8", "find", c.typed});
    EXPECT_EQ(run.status, c.out.empty() ? 1 : 0) << c.typed << run.err;
    EXPECT_EQ(run.out, c.out) << c.typed;
  }
}

}  // namespace
}  // namespace dg
