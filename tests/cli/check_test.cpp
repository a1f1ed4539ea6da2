// dialguard check: statuses, the exact lines printed, digit matching and
// the failures a BBS event can meet.
#include <gtest/gtest.h>

#include "platform/raised_error.h"
#include "tests/cli/cli_runner.h"
#include "tests/fakes/scripted_terminal.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

const std::string kList = stored("5550101234", "Ann Lee", "Quill") + stored("555-010-98", "Bo Tran", "Kite") +
                          stored("ABCdef1234", "Cy Park", "Moth") + stored("5550101234", "Di Shaw", "Wren");

class CheckTest : public ::testing::Test {
 protected:
  void SetUp() override { disk.set_file("DGLIST.DAT", kList); }
  MemoryFileSystem disk;
};

TEST_F(CheckTest, StatusAndLinesFollowTheMatchRule) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err = "";  // why a number as written cannot match
  } cases[] = {
      // every record with the number, in file order
      {{"check", "5550101234"}, 0, "5550101234\tAnn Lee\tQuill\n5550101234\tDi Shaw\tWren\n"},
      // absent: status 1 and nothing at all on standard output
      {{"check", "5559999999"}, 1, ""},
      // exact text: hyphens count, letter case counts
      {{"check", "555-010-98"}, 0, "555-010-98\tBo Tran\tKite\n"},
      {{"check", "55501098"},
       1,
       "",
       "dialguard: check: '55501098' is 8 characters, but every number on the list is 10, so no record can hold "
       "it\n"},
      {{"check", "abcdef1234"},
       1,
       "",
       "dialguard: check: no record holds 'abcdef1234' as written, but 1 holds its digits (check --digits "
       "abcdef1234 compares the digits alone)\n"},
      // a number of another length is not on the list, and is said to be so
      {{"check", "555010123"},
       1,
       "",
       "dialguard: check: '555010123' is 9 characters, but every number on the list is 10, so no record can hold "
       "it\n"},
      // its digits are a record's, and 10 of them: --digits is named
      {{"check", "555-010-1234"},
       1,
       "",
       "dialguard: check: no record holds '555-010-1234' as written, but 2 hold its digits (check --digits "
       "555-010-1234 compares the digits alone)\n"},
      {{"check", "555-999-1234"},
       1,
       "",
       "dialguard: check: '555-999-1234' is 12 characters, but every number on the list is 10, so no record can "
       "hold it (check --digits 555-999-1234 compares the digits alone)\n"},
      {{"check", "-q", "555-999-1234"}, 1, ""},
      // --digits: punctuation on either side is ignored
      {{"check", "--digits", "555-010-1234"}, 0, "5550101234\tAnn Lee\tQuill\n5550101234\tDi Shaw\tWren\n"},
      {{"check", "--digits", "(555) 01098"}, 0, "555-010-98\tBo Tran\tKite\n"},
      {{"check", "--digits", "1234"}, 0, "ABCdef1234\tCy Park\tMoth\n"},
      {{"check", "--digits", "555010123"}, 1, ""},
      // -q and --quiet print nothing but keep the status
      {{"check", "-q", "5550101234"}, 0, ""},
      {{"check", "--quiet", "5559999999"}, 1, ""},
      // options may follow the operand
      {{"check", "555-010-1234", "--digits", "-q"}, 0, ""},
  };
  for (const Case& c : cases) {
    auto run = run_cli(disk, c.args);
    EXPECT_EQ(run.status, c.status) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
    EXPECT_EQ(run.err, c.err) << c.args.back();
  }
}

TEST_F(CheckTest, MissingListIsStatus2WithTheFileAndConditionNamed) {
  MemoryFileSystem empty_disk;
  auto run = run_cli(empty_disk, {"check", "5550101234"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "dialguard: DGLIST.DAT: File Not Found (error 53)\n");
}

TEST_F(CheckTest, ListPathNamesTheFileAndTheDefaultFindsAnyLetterCase) {
  MemoryFileSystem other;
  other.set_file("dglist.dat", stored("5550101234", "Ann Lee", "Quill"));
  other.set_file("bbs/node1/calls.dat", stored("5551112222", "Ed Lowe", "Sparrow"));
  EXPECT_EQ(run_cli(other, {"check", "5550101234"}).status, 0);
  auto named = run_cli(other, {"--list", "bbs/node1/calls.dat", "check", "5551112222"});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out, "5551112222\tEd Lowe\tSparrow\n");
  auto missing = run_cli(other, {"--list=bbs/none.dat", "check", "5551112222"});
  EXPECT_EQ(missing.err, "dialguard: bbs/none.dat: File Not Found (error 53)\n");
}

TEST_F(CheckTest, RecordCutShortIsStatus2AfterTheMatchesBeforeIt) {
  disk.set_file("DGLIST.DAT", stored("5550101234", "Ann Lee", "Quill") + "5550101234\r\nDi Shaw\r\nWr");
  auto run = run_cli(disk, {"check", "5550101234"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "5550101234\tAnn Lee\tQuill\n");
  EXPECT_EQ(run.err, "dialguard: DGLIST.DAT: Input Past End (error 62): in record 2\n");
}

TEST_F(CheckTest, QuietStopsAtTheFirstMatch) {
  // What lies after the first match is never read, as with grep -q.
  disk.set_file("DGLIST.DAT", stored("5550101234", "Ann Lee", "Quill") + "5550101234\r\nDi Sh");
  auto run = run_cli(disk, {"check", "-q", "5550101234"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

TEST_F(CheckTest, ReadFaultNamesItsCondition) {
  disk.fail_call(FileOperation::kRead, 1, 72);
  auto run = run_cli(disk, {"check", "5550101234"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "dialguard: DGLIST.DAT: Disk Media Error (error 72): in record 1\n");
}

TEST_F(CheckTest, DigitsWithoutAnyDigitIsAnError) {
  auto run = run_cli(disk, {"check", "--digits", "call-me"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "dialguard: check --digits: the number holds no digits\n");
}

TEST_F(CheckTest, ControlBytesShowAsTheirGlyphsInUtf8AndAsEscapesInBytes) {
  // A list edited by other means: a quoted field may hold a line end.
  disk.set_file("DGLIST.DAT", "5550101234\r\n\"Ann\r\nLee\"\r\nQu\till\x1b[31m\r\n");
  EXPECT_EQ(run_cli(disk, {"check", "5550101234"}).out, "5550101234\tAnn\u266a\u25d9Lee\tQu\u25cbill\u2190[31m\n");
  // as they stand, for old tools: tab, CR and LF escaped so a record stays one line
  EXPECT_EQ(run_cli(disk, {"check", "--encoding", "cp437", "5550101234"}).out,
            "5550101234\tAnn\\r\\nLee\tQu\\till\x1b[31m\n");
}

TEST_F(CheckTest, StopSignalsEndTheScanWithTheirStatus) {
  testing::FakeStopSignals stops;
  stops.request_termination(15);
  auto terminated = run_cli(disk, {"check", "5550101234"}, std::chrono::milliseconds(100), &stops);
  EXPECT_EQ(terminated.status, 143);
  EXPECT_EQ(terminated.out, "");
  EXPECT_EQ(terminated.err, "");
  stops.mark_break();
  EXPECT_EQ(run_cli(disk, {"check", "5550101234"}, std::chrono::milliseconds(100), &stops).status, 130);
}

TEST_F(CheckTest, ListLockedByAnotherProcessFailsAfterTheWaitLimit) {
  auto other_process = disk.open_for_appending("DGLIST.DAT");
  ASSERT_TRUE(other_process->try_lock(LockMode::kExclusive));
  auto run = run_cli(disk, {"check", "5550101234"}, std::chrono::milliseconds(100));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "dialguard: DGLIST.DAT: Device Timeout (error 24): another process kept the list locked for 0.1 "
            "seconds\n");
  other_process->unlock();
  EXPECT_EQ(run_cli(disk, {"check", "5550101234"}).status, 0);
}

// A request that the stop signals report only from their nth question on,
// so that it arrives while the run waits for another process's lock.
class StopArrivingLater final : public StopSignals {
 public:
  StopArrivingLater(int signal_number, int nth) : signal_number_(signal_number), nth_(nth) {}
  bool break_marked() override { return signal_number_ == 0 && arrived(); }
  int termination_requested() override { return signal_number_ != 0 && arrived() ? signal_number_ : 0; }

 private:
  bool arrived() { return ++questions_ >= nth_; }
  int signal_number_;
  int nth_;
  int questions_ = 0;
};

// However long the wait limit, a stop request ends a lock wait with its
// status, nothing added and no message.
TEST_F(CheckTest, StopRequestEndsTheWaitForAnotherProcesssLock) {
  struct Case {
    std::vector<std::string> args;
    int signal_number;  // 0: Ctrl-C
    int status;
  } cases[] = {
      {{"check", "5550101234"}, 0, 130},                              // a shared lock's wait
      {{"add", "5550109876", "Bo Tran", "Kite"}, 15, 143},            // the held exclusive lock's
      {{"add", "--force", "5550109876", "Bo Tran", "Kite"}, 1, 129},  // the append's own
      {{"remove", "5550101234"}, 15, 143},                            // a rewrite's
      {{"ban", "555*", "spam"}, 0, 130},                              // the ban file's
  };
  disk.set_file("DGBANS.DAT", "");
  auto other_process = disk.open_for_reading("DGLIST.DAT");
  ASSERT_TRUE(other_process->try_lock(LockMode::kExclusive));
  auto other_bans = disk.open_for_reading("DGBANS.DAT");
  ASSERT_TRUE(other_bans->try_lock(LockMode::kExclusive));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    StopArrivingLater stops(c.signal_number, 20);  // past the checks before the lock
    auto run = run_cli(disk, c.args, std::chrono::milliseconds(60000), &stops);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(disk.file("DGLIST.DAT"), kList);
    EXPECT_EQ(disk.file("DGBANS.DAT"), "");
  }
}

}  // namespace
}  // namespace dg
