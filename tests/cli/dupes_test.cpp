// dialguard dupes: every number held more than once, with its records.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"

namespace dg {
namespace {

using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

// Each test writes its own list and compares the status and output of dupes: 0 when no number
// repeats, 1 when some do, 2 on failure. The disk starts empty, so a test that writes nothing runs
// against a missing list.
class DupesTest : public ::testing::Test {
 protected:
  MemoryFileSystem disk;
};

TEST_F(DupesTest, NoNumberHeldTwiceIsStatus0AndNoOutput) {
  // Numbers that differ only in letter case or punctuation are different.
  disk.set_file("DGLIST.DAT", stored("5550101234", "Ann Lee", "Quill") + stored("555-010-12", "Bo", "Kite") +
                                  stored("ABCdef1234", "Cy", "Moth") + stored("abcdef1234", "Di", "Wren"));
  auto run = run_cli(disk, {"dupes"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // A list of zero bytes is valid and has no duplicates, unlike a missing one, which is an error.
  disk.set_file("DGLIST.DAT", "");
  EXPECT_EQ(run_cli(disk, {"dupes"}).status, 0);
}

TEST_F(DupesTest, HeldNumbersComeInOrderOfFirstRecordEachWithItsRecordsInFileOrder) {
  disk.set_file("DGLIST.DAT", stored("5550109876", "Bo Tran", "Kite") +       // twice
                                  stored("5550101234", "Ann Lee", "Quill") +  // three times
                                  stored("5550100000", "Cy Park", "Moth") +   // once
                                  stored("5550101234", "Di Shaw", "Wren") +
                                  stored("5550109876", "Ed Lowe", "Sparrow") +
                                  stored("5550101234", "Fay Orr", "Lark"));
  // 5550109876 comes first because it holds record 1, although the other number has more records.
  // 5550100000 occurs once and is left out.
  auto run = run_cli(disk, {"dupes"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "5550109876\tBo Tran\tKite\n"
            "5550109876\tEd Lowe\tSparrow\n"
            "5550101234\tAnn Lee\tQuill\n"
            "5550101234\tDi Shaw\tWren\n"
            "5550101234\tFay Orr\tLark\n");
}

TEST_F(DupesTest, FailuresAreStatus2WithoutOutput) {
  auto missing = run_cli(disk, {"dupes"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "dialguard: DGLIST.DAT: File Not Found (error 53)\n");
  // Records 1 and 2 already form a duplicate, and "55" is the start of a third. Empty output shows
  // that nothing is printed before the whole list has been read.
  disk.set_file("DGLIST.DAT", stored("5550101234", "Ann Lee", "Quill") + stored("5550101234", "Ann", "Q") + "55");
  auto cut_short = run_cli(disk, {"dupes"});
  EXPECT_EQ(cut_short.status, 2);
  EXPECT_EQ(cut_short.out, "");
  EXPECT_EQ(cut_short.err, "dialguard: DGLIST.DAT: Input Past End (error 62): in record 3\n");
}

}  // namespace
}  // namespace dg
