// dialguard export: CSV and TSV bytes, quoting, and what a failed export
// leaves on standard output.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

// Each test writes list bytes to the disk and compares the exported bytes exactly, line endings
// included: CR LF for CSV, LF for TSV. With no list written, the export meets a missing file.
class ExportTest : public ::testing::Test {
 protected:
  MemoryFileSystem disk;
};

TEST_F(ExportTest, CsvHasTheHeaderAndQuotesOnlyWhereNeeded) {
  // Each quoted field has its own cause: a comma, a leading space, inner quotes (which are
  // doubled) and a trailing space. Empty fields stay bare. The quotes around "Lee, Ann" in the
  // list belong to its format, not to the name.
  disk.set_file("DGLIST.DAT", stored("5550101234", "Ann Lee", "Quill") +
                                  stored("5550109876", "\"Lee, Ann\"", "\" Kite\"") +
                                  stored("555-010-00", "Say \"Hi\"", "end ") + stored("5550100000", "", ""));
  auto run = run_cli(disk, {"export"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "number,real_name,handle\r\n"
            "5550101234,Ann Lee,Quill\r\n"
            "5550109876,\"Lee, Ann\",\" Kite\"\r\n"
            "555-010-00,\"Say \"\"Hi\"\"\",\"end \"\r\n"
            "5550100000,,\r\n");
  EXPECT_EQ(run_cli(disk, {"export", "--format", "csv"}).out, run.out);
}

TEST_F(ExportTest, TsvIsOneLinePerRecordWithAHeader) {
  disk.set_file("DGLIST.DAT",
                stored("5550101234", "\"Lee, Ann\"", "Quill") + "5550109876\r\n\"Bo\r\nTran\"\r\nKi\tte\r\n");
  // cp437 keeps CR, LF and tab as bytes, so the TSV escapes are what holds the record on one line;
  // in UTF-8 they would become glyphs first.
  auto run = run_cli(disk, {"export", "--format=tsv", "--encoding=cp437"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "number\treal_name\thandle\n"
            "5550101234\tLee, Ann\tQuill\n"
            "5550109876\tBo\\r\\nTran\tKi\\tte\n");
}

TEST_F(ExportTest, ControlBytesAreTheirGlyphsInUtf8AndKeptAsTheyStandInBytes) {
  // In UTF-8 the line break inside the handle turns into two glyphs, so the field needs no quotes.
  // In cp437 it stays a real CR LF, and the field must be quoted.
  disk.set_file("DGLIST.DAT", "5550101234\r\nEsc\x1b[2J\x01\x7f\xb3\r\n\"Line\r\nend\"\r\n");
  EXPECT_EQ(run_cli(disk, {"export"}).out,
            "number,real_name,handle\r\n"
            "5550101234,Esc\u2190[2J\u263a\u2302\u2502,Line\u266a\u25d9end\r\n");
  EXPECT_EQ(run_cli(disk, {"export", "--encoding", "cp437"}).out,
            "number,real_name,handle\r\n"
            "5550101234,Esc\x1b[2J\x01\x7f\xb3,\"Line\r\nend\"\r\n");
}

TEST_F(ExportTest, EmptyListGivesTheHeaderOnly) {
  disk.set_file("DGLIST.DAT", "");
  auto run = run_cli(disk, {"export"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "number,real_name,handle\r\n");
}

TEST_F(ExportTest, FailedExportOfAShortListWritesNothing) {
  auto missing = run_cli(disk, {"export"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "dialguard: DGLIST.DAT: File Not Found (error 53)\n");

  // Record 1 is whole, yet neither it nor the header may appear, so the output of a short list is
  // held back until reading has succeeded.
  disk.set_file("DGLIST.DAT", stored("5550101234", "Ann Lee", "Quill") + "5550109876\r\nBo");
  auto cut_short = run_cli(disk, {"export"});
  EXPECT_EQ(cut_short.status, 2);
  EXPECT_EQ(cut_short.out, "");
  EXPECT_EQ(cut_short.err, "dialguard: DGLIST.DAT: Input Past End (error 62): in record 2\n");
}

TEST_F(ExportTest, FailedExportOfALongListStopsAfterWholeRows) {
  std::string list;
  for (int i = 0; i < 5000; ++i) list += stored(std::to_string(5550100000 + i), "Some Caller", "Handle");
  // The last record has a number but no names, so the failure comes only after 5000 good records.
  disk.set_file("DGLIST.DAT", list + "5559999999\r\n");
  auto run = run_cli(disk, {"export"});
  EXPECT_EQ(run.status, 2);
  // What came out is the header and a run of whole rows, in order.
  const std::string header = "number,real_name,handle\r\n";
  // Rows must have come out beside the header; otherwise the comparison below would prove nothing
  // about them.
  ASSERT_GT(run.out.size(), header.size());
  std::string expected = header;
  // Rows are rebuilt until they reach the output's length. Each is 31 bytes, so output cut inside
  // a row leaves expected longer than it, and the comparison fails.
  for (int i = 0; expected.size() < run.out.size(); ++i) {
    expected += std::to_string(5550100000 + i) + ",Some Caller,Handle\r\n";
  }
  EXPECT_EQ(run.out, expected);
}

}  // namespace
}  // namespace dg
