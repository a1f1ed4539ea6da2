// dialguard remove and edit: what they print and answer, what they refuse,
// and the change log line for each record changed. (The bytes of the
// rewritten list are pinned in tests/store/list/list_rewrite_test.cpp.)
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

// The dashes make this number 12 characters long, so a plain search for 5550109876 misses it while
// a search with --digits finds it. Many tests below turn on that difference.
const std::string kBoDashedLines = stored("555-010-9876", "Bo Tran", "Kite");
// It has the same number as the record in kAnnLines but another name and handle, so a command
// given only 5550101234 meets two records.
const std::string kAnn2Lines = stored("5550101234", "Ann Two", "Quill2");

// Holds a list with one dashed number between two records that share a number. With the odd record
// in the middle, a comparison of the whole file shows that a removal or edit keeps the order and
// the bytes of the records it does not touch.
class RemoveEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.set_file("DGLIST.DAT", kAnnLines + kBoDashedLines + kAnn2Lines);
    // The variable names a file on the same in-memory disk, so a change made through run() leaves
    // its line where log() can read it.
    host.variables["DIALGUARD_LOG"] = "changes.log";
  }
  // Runs one command against the fixture's disk with the fixed host put in place, which keeps the
  // time, terminal and user in the log lines constant. Calls in one test share the disk, so a
  // later run sees what an earlier one stored.
  testing::CliRun run(std::vector<std::string> args) {
    return run_cli(disk, std::move(args), [this](CliEnvironment& environment) { environment.host = &host; });
  }
  // A log that was never created reads as empty, so comparing with \"\" covers both a missing file
  // and one without lines.
  std::string log() const { return disk.exists("changes.log") ? disk.file("changes.log") : ""; }

  // GoogleTest builds a new fixture for each test, so the files and the counts of disk calls start
  // afresh and a test can expect exact counts.
  MemoryFileSystem disk;
  FixedHost host;
};

// A rewrite's wait for a lock ends as every command's does, naming how long.
TEST_F(RemoveEditTest, AFileLockedByAnotherProcessFailsAfterTheWaitLimitNamingIt) {
  // Gives unban a pattern to take out and ban a file to add to, so both reach the lock instead of
  // ending early.
  disk.set_file("DGBANS.DAT", "900^\r\n");
  const struct {
    std::vector<std::string> args;
    std::string file;
    std::string what;
  } cases[] = {
      {{"remove", "5550101234"}, "DGLIST.DAT", "the list"},
      {{"edit", "555-010-9876", "--handle", "Wren"}, "DGLIST.DAT", "the list"},
      {{"ban", "666~"}, "DGBANS.DAT", "the ban file"},
      {{"unban", "900^"}, "DGBANS.DAT", "the ban file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const std::string before = disk.file(c.file);
    // A second handle on the same file plays the other process. It has to stay open and locked
    // until the command has given up.
    auto other_process = disk.open_for_reading(c.file);
    ASSERT_TRUE(other_process->try_lock(LockMode::kExclusive));
    // This overload takes the wait limit, so the test spends a tenth of a second a case. The 100
    // milliseconds come back in the message as 0.1 seconds.
    auto locked = run_cli(disk, c.args, std::chrono::milliseconds(100));
    EXPECT_EQ(locked.status, 2);
    EXPECT_EQ(locked.err, "dialguard: " + c.file + ": Device Timeout (error 24): another process kept " + c.what +
                              " locked for 0.1 seconds\n");
    EXPECT_EQ(disk.file(c.file), before);
    // The next case may use the same file, and its own try_lock would fail if this lock were still
    // held.
    other_process->unlock();
  }
}

// What follows a Ctrl-Z is never read, so a record there is neither
// removed nor changed: said once, as every reader says it.
TEST_F(RemoveEditTest, DataAfterAnEndMarkIsSaidOnceAndLeftAsItStands) {
  // The record behind the mark has the number the test removes, so a reader that went past the
  // mark would take it too.
  const std::string hidden = "\x1A" + kAnn2Lines;
  disk.set_file("DGLIST.DAT", kAnnLines + kBoDashedLines + hidden);
  const std::string told =
      "dialguard: DGLIST.DAT: the list has data after an end mark (a Ctrl-Z at offset 57); nothing after it is "
      "read\n";
  // Ann's record is 28 bytes and Bo's is 29 with their line ends, which puts the mark at offset
  // 57. Removing Ann's moves it to 29, the offset the edit then reports.
  auto removed = run({"remove", "5550101234"});
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(removed.err, told);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kBoDashedLines + hidden);
  auto edited = run({"edit", "555-010-9876", "--handle", "Wren"});
  EXPECT_EQ(edited.status, 0);
  EXPECT_EQ(edited.err,
            "dialguard: DGLIST.DAT: the list has data after an end mark (a Ctrl-Z at offset 29); "
            "nothing after it is read\n");
  // Wren is as long as Kite, but the file is still compared whole: the mark and all the bytes
  // behind it must come through the rewrite.
  EXPECT_EQ(disk.file("DGLIST.DAT"), stored("555-010-9876", "Bo Tran", "Wren") + hidden);
  disk.set_file("DGLIST.DAT", kAnnLines + "\x1A\x1A");
  EXPECT_EQ(run({"remove", "--dry-run", "5550101234"}).err, "") << "marks alone at the end hide nothing";
}

TEST_F(RemoveEditTest, RemovePrintsAndLogsEveryRecordItTakes) {
  auto removed = run({"remove", "5550101234"});
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(removed.out, "5550101234\tAnn Lee\tQuill\n5550101234\tAnn Two\tQuill2\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kBoDashedLines);
  // One command writes a line for each record it removed, in list order, and each line keeps the
  // name and handle that are now gone from the list.
  EXPECT_EQ(log(),
            "2026-12-22T06:30:05Z\tpts/3\tsysop\tremove\t5550101234\tAnn Lee\tQuill\n"
            "2026-12-22T06:30:05Z\tpts/3\tsysop\tremove\t5550101234\tAnn Two\tQuill2\n");
}

TEST_F(RemoveEditTest, RemoveOnDigitsAloneAndNothingMatching) {
  EXPECT_EQ(run({"remove", "5550109876"}).status, 1) << "the punctuated number is another number";
  // With --digits both sides are reduced to their digits, so the typed form and the stored
  // 555-010-9876 meet as 5550109876. The output shows the number as stored, not as typed.
  auto removed = run({"remove", "--digits", "(555) 010 9876"});
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(removed.out, "555-010-9876\tBo Tran\tKite\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kAnn2Lines);
  auto none = run({"remove", "0000000000"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  // Of the three runs only the middle one matched, so one rename in all means that a run without a
  // match does not rewrite the list.
  EXPECT_EQ(disk.calls(FileOperation::kRename), 1);
}

TEST_F(RemoveEditTest, DryRunPrintsWhatWouldGoAndChangesNothing) {
  auto dry = run({"remove", "--dry-run", "5550101234"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out, "5550101234\tAnn Lee\tQuill\n5550101234\tAnn Two\tQuill2\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoDashedLines + kAnn2Lines);
  // Stronger than an unchanged list: the dry run creates no file at all, neither a new copy of the
  // list nor the log.
  EXPECT_EQ(disk.calls(FileOperation::kCreate), 0);
  EXPECT_EQ(log(), "");
}

TEST_F(RemoveEditTest, FailedRewriteSaysNothingChanged) {
  // Makes the first rename fail, the step that would put the rewritten list in place. The old list
  // must then stand whole, and neither the output nor the log may name a record as removed.
  disk.fail_call(FileOperation::kRename, 1, 75);
  auto failed = run({"remove", "555-010-9876"});
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.out, "");
  EXPECT_NE(failed.err.find("nothing was changed"), std::string::npos) << failed.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoDashedLines + kAnn2Lines);
  EXPECT_EQ(log(), "");
}

TEST_F(RemoveEditTest, MissingListIsStatus2) {
  MemoryFileSystem empty;
  auto missing = run_cli(empty, {"remove", "5550101234"});
  EXPECT_EQ(missing.status, 2);
  // A missing list is an error, unlike a number without a match (status 1), and remove must not
  // leave an empty list behind.
  EXPECT_FALSE(empty.exists("DGLIST.DAT"));
}

TEST_F(RemoveEditTest, EditChangesTheGivenFieldsAndLogsBeforeAndAfter) {
  // The first number finds the record and --number replaces it. The real name is not given, so it
  // stays Bo Tran.
  auto edited = run({"edit", "555-010-9876", "--handle", "Kestrel", "--number", "5550109876"});
  EXPECT_EQ(edited.status, 0);
  EXPECT_EQ(edited.out, "5550109876\tBo Tran\tKestrel\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kestrel") + kAnn2Lines);
  // The log line holds the new number, name and handle first and the old three after them.
  EXPECT_EQ(
      log(),
      "2026-12-22T06:30:05Z\tpts/3\tsysop\tedit\t5550109876\tBo Tran\tKestrel\t555-010-9876\tBo Tran\tKite\n");
}

TEST_F(RemoveEditTest, EditOfANumberHeldTwiceIsRefusedUnlessAll) {
  // Nothing is written when the number alone is ambiguous, not even to the first match. With --all
  // the new name goes to both records, and the first already has it, so only Ann Two's bytes
  // differ.
  auto refused = run({"edit", "5550101234", "--real-name", "Ann Lee"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "dialguard: edit: 2 records hold 5550101234; nothing was changed (edit --all changes every one)\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoDashedLines + kAnn2Lines);
  auto all = run({"edit", "--all", "5550101234", "--real-name", "Ann Lee"});
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoDashedLines + stored("5550101234", "Ann Lee", "Quill2"));
}

TEST_F(RemoveEditTest, EditRefusesWhatAddRefuses) {
  struct Refused {
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  // Wrong arguments give status 2 and a number without a match gives 1. The first case names a
  // number that is not on the list either, yet gets 2, so the missing option is reported before
  // the search counts.
  const Refused cases[] = {
      {{"edit", "5550109876"},
       2,
       "dialguard: edit needs --number, --real-name or --handle\nTry 'dialguard --help'.\n"},
      {{"edit", "555-010-9876", "--number", "555"},
       2,
       "dialguard: edit: the number must be 10 characters, not 3\n"},
      {{"edit", "555-010-9876", "--handle", "a\nb"},
       2,
       "dialguard: edit: the handle holds a control character (U+000A)\n"},
      {{"edit", "0000000000", "--handle", "x"},
       1,
       "dialguard: edit: no record holds '0000000000'; nothing was changed\n"},
  };
  for (const Refused& c : cases) {
    auto refused = run(c.args);
    EXPECT_EQ(refused.status, c.status) << c.args.back();
    EXPECT_EQ(refused.err, c.err) << c.args.back();
  }
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoDashedLines + kAnn2Lines);
}

TEST_F(RemoveEditTest, EditStoresTheNearestTextWithAddsWarning) {
  // The double quotes inside the name are stored as single ones. In the warning they stand within
  // the message's own single quotes, hence the doubled marks.
  auto edited = run({"edit", "555-010-9876", "--real-name", "\"Tran, Bo\""});
  EXPECT_EQ(edited.status, 0);
  EXPECT_EQ(edited.out, "555-010-9876\t'Tran, Bo'\tKite\n");
  EXPECT_EQ(edited.err,
            "dialguard: warning: the list cannot hold the real name exactly as given; stored the real name as "
            "''Tran, Bo''\n");
  // A name with a comma stands between double quotes in the file, while the output above prints it
  // without them.
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + "555-010-9876\r\n\"'Tran, Bo'\"\r\nKite\r\n" + kAnn2Lines);
}

TEST_F(RemoveEditTest, EditToABannedNumberIsStatus3UnlessForced) {
  disk.set_file("DGBANS.DAT", "900^\tpremium\r\n");
  auto refused = run({"edit", "555-010-9876", "--number", "9005550100"});
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(
      refused.err,
      "dialguard: 9005550100 is banned by DGBANS.DAT line 1 (900^): premium; edit --force stores it anyway\n");
  // --force lifts the ban for this one edit. The refused run before it left the record under its
  // dashed number, so the same search still finds it.
  EXPECT_EQ(run({"edit", "--force", "555-010-9876", "--number", "9005550100"}).status, 0);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("9005550100", "Bo Tran", "Kite") + kAnn2Lines);
}

// Two records hold 5550101234 (Ann Lee / Quill and Ann Two / Quill2): the
// handle and real name pick among them, in any letter case.
TEST_F(RemoveEditTest, HandleAndRealNamePickAmongRecordsOfOneNumber) {
  // In remove, --handle and --real-name choose the record. In edit those names carry the new
  // values, so choosing is done with --old-handle and --old-real-name. Given together they must
  // fit one record: Ann Lee with Quill2 matches none, so the status is 1.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string list;
  } cases[] = {
      {{"remove", "5550101234", "--handle", "quill2"}, 0, kAnnLines + kBoDashedLines},
      {{"remove", "5550101234", "--real-name", "ANN LEE"}, 0, kBoDashedLines + kAnn2Lines},
      {{"remove", "5550101234", "--real-name", "Ann Lee", "--handle", "Quill2"},
       1,
       kAnnLines + kBoDashedLines + kAnn2Lines},
      {{"remove", "5550101234", "--handle", "Quill"},
       0,
       kBoDashedLines + kAnn2Lines},  // the whole handle, not a part
      {{"edit", "5550101234", "--old-handle", "Quill2", "--handle", "Owl"},
       0,
       kAnnLines + kBoDashedLines + stored("5550101234", "Ann Two", "Owl")},
      {{"edit", "5550101234", "--old-real-name", "Nobody", "--handle", "Owl"},
       1,
       kAnnLines + kBoDashedLines + kAnn2Lines},
  };
  for (const auto& c : cases) {
    // Every case has at least four arguments, which these indexes rely on.
    SCOPED_TRACE(c.args[2] + " " + c.args[3]);
    // Each expected list starts from all three records, so what the previous case changed has to
    // be put back.
    disk.set_file("DGLIST.DAT", kAnnLines + kBoDashedLines + kAnn2Lines);
    auto picked = run(c.args);
    EXPECT_EQ(picked.status, c.status) << picked.err;
    EXPECT_EQ(disk.file("DGLIST.DAT"), c.list);
  }
}

TEST_F(RemoveEditTest, EditToANumberOnTheListIsStatus1UnlessForced) {
  // Bo's record would become a third holder of Ann's number. The status is 1, as for add, where a
  // banned number gives 3.
  auto refused = run({"edit", "555-010-9876", "--number", "5550101234"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(
      refused.err,
      "dialguard: edit: 5550101234 is already on the list (Ann Lee, Quill); nothing was changed (edit --force "
      "stores it anyway)\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoDashedLines + kAnn2Lines);
  EXPECT_EQ(log(), "");

  // A record keeping its own number makes no new duplicate.
  EXPECT_EQ(run({"edit", "--all", "5550101234", "--number", "5550101234", "--handle", "Q"}).status, 0);
  auto forced = run({"edit", "--force", "555-010-9876", "--number", "5550101234"});
  EXPECT_EQ(forced.status, 0);
  // The handles are Q because the --all edit just before changed both of Ann's records. The forced
  // edit changes only Bo's and keeps its place between them.
  EXPECT_EQ(disk.file("DGLIST.DAT"), stored("5550101234", "Ann Lee", "Q") +
                                         stored("5550101234", "Bo Tran", "Kite") +
                                         stored("5550101234", "Ann Two", "Q"));
}

TEST_F(RemoveEditTest, DigitsStoreTheTenDigitsOfAPunctuatedNumber) {
  // --digits works on the new number as well as the search, so 555-010-7777 is stored as
  // 5550107777.
  auto edited = run({"edit", "--digits", "(555) 010 9876", "--number", "555-010-7777"});
  EXPECT_EQ(edited.status, 0) << edited.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550107777", "Bo Tran", "Kite") + kAnn2Lines);
  // Searches for the number the first edit stored. The length is counted after the punctuation is
  // dropped: 555-010-777 has 11 characters but 9 digits, so it is refused.
  auto short_number = run({"edit", "--digits", "5550107777", "--number", "555-010-777"});
  EXPECT_EQ(short_number.status, 2);
  EXPECT_EQ(short_number.err, "dialguard: edit: the number holds 9 digits, not 10; nothing was stored\n");
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// A number that matched nothing is said to be so on standard error, with
// why when no record could hold it as written; the status stays 1 and the
// list as it was.
TEST_F(RemoveEditTest, ANumberNobodyHoldsAsWrittenIsToldWhy) {
  // The hint about --digits depends on what the list holds, not on how the number was typed:
  // 5550109876 has no punctuation and still gets it, because Bo's number is stored with dashes.
  // When no record has the digits either, as with 5550000000, the message stops at the plain
  // statement.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      // Ann's two records hold its digits
      {{"remove", "(555) 010-1234"},
       "remove: no record holds '(555) 010-1234' as written, but 2 hold its digits (remove --digits (555) "
       "010-1234 compares the digits alone)"},
      // only the digit records that the pick takes count
      {{"remove", "555.010.1234", "--handle", "quill2"},
       "remove: no record holds '555.010.1234' as written, but 1 holds its digits (remove --digits "
       "555.010.1234 compares the digits alone)"},
      {{"remove", "--dry-run", "5550000000"}, "remove: no record holds '5550000000'"},
      {{"edit", "555010", "--handle", "x"},
       "edit: '555010' is 6 characters, but every number on the list is 10, so no record can hold it"},
      {{"edit", "5559876", "--old-handle", "kite", "--handle", "x"},
       "edit: '5559876' is 7 characters, but every number on the list is 10, so no record can hold it"},
      {{"edit", "5550109876", "--handle", "x"},
       "edit: no record holds '5550109876' as written, but 1 holds its digits (edit --digits 5550109876 "
       "compares the digits alone)"},
  };
  for (const auto& c : cases) {
    auto none = run(c.args);
    EXPECT_EQ(none.status, 1) << c.args[1];
    EXPECT_EQ(none.out, "") << c.args[1];
    EXPECT_EQ(none.err, "dialguard: " + c.err + "\n") << c.args[1];
  }
  // Checked once after the loop, since the list is not reset between cases and a change by any of
  // them would still show here.
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoDashedLines + kAnn2Lines);
  EXPECT_EQ(log(), "");
}

}  // namespace
}  // namespace dg
