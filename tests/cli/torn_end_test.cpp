// The command line's appends on a list that a killed writer left ending
// inside a record, or that holds a Ctrl-Z with data after it, and a close
// that fails once the record is on disk.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/side_file_parts.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::kAnnLines;
using testing::kBoLines;
using testing::MemoryFileSystem;
using testing::only_part;
using testing::run_cli;
using testing::stored;

// Each way in: the part is moved aside once, said once, and the new
// records are read back.
TEST(CliTornEndTest, EveryAppendMovesAPartOfARecordAsideAndSaysSoOnce) {
  const std::vector<std::vector<std::string>> runs = {
      {"add", "5550109876", "Bo Tran", "Kite"},
      {"add", "--force", "5550109876", "Bo Tran", "Kite"},
      {"import", "in.csv"},
      {"import", "--force", "in.csv"},
  };
  for (const auto& arguments : runs) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    MemoryFileSystem disk;
    disk.set_file("DGLIST.DAT", kAnnLines + "5550101234\r\nBro");
    disk.set_file("in.csv", "number,real_name,handle\r\n5550109876,Bo Tran,Kite\r\n");
    auto run = run_cli(disk, arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
              "dialguard: DGLIST.DAT: 2 lines (15 bytes) of an unfinished record (from offset 28) "
              "moved to DGLIST.BAD\n");
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoLines);
    EXPECT_EQ(only_part(disk.file("DGLIST.BAD")), "5550101234\r\nBro");
    auto check = run_cli(disk, {"check", "5550109876"});
    EXPECT_EQ(check.status, 0);
  }
}

// A DGLIST.BAD that none of the list's writers made is never written: the
// part goes to a fresh name beside it, and the message says which.
TEST(CliTornEndTest, APlantedSideFileTakesNothingAndThePartGoesToAFreshName) {
  const std::vector<std::pair<std::string, std::function<void(MemoryFileSystem&)>>> plants = {
      {"someone else's file",
       [](MemoryFileSystem& disk) {
         disk.set_file("DGLIST.BAD", "theirs");
         disk.set_name_facts("DGLIST.BAD", NameFacts::Kind::kRegularFile, false, "nobody", 65534);
       }},
      {"a link",
       [](MemoryFileSystem& disk) { disk.set_name_facts("DGLIST.BAD", NameFacts::Kind::kSymbolicLink); }},
      {"a folder", [](MemoryFileSystem& disk) { disk.set_name_facts("DGLIST.BAD", NameFacts::Kind::kFolder); }},
      {"a second name",
       [](MemoryFileSystem& disk) {
         disk.set_file("DGLIST.BAD", "theirs");
         disk.set_links("DGLIST.BAD", 2);
       }},
  };
  for (const auto& [what, plant] : plants) {
    SCOPED_TRACE(what);
    MemoryFileSystem disk;
    disk.set_file("DGLIST.DAT", kAnnLines + "5550101234\r\nBro");
    plant(disk);
    const std::string planted = disk.file("DGLIST.BAD");
    auto run = run_cli(disk, {"add", "5550109876", "Bo Tran", "Kite"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "dialguard: DGLIST.DAT: 2 lines (15 bytes) of an unfinished record (from offset 28) moved to "
              "DGLIST.BAD.1\n");
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoLines);
    EXPECT_EQ(only_part(disk.file("DGLIST.BAD.1")), "5550101234\r\nBro");
    EXPECT_EQ(disk.file("DGLIST.BAD"), planted);
  }
}

TEST(CliTornEndTest, ACtrlZWithDataAfterItRefusesEveryAppend) {
  const std::vector<std::vector<std::string>> runs = {
      {"add", "5550105555", "Cy", "Owl"},
      {"add", "--force", "5550105555", "Cy", "Owl"},
      {"import", "in.csv"},
      {"import", "--force", "in.csv"},
  };
  for (const auto& arguments : runs) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    MemoryFileSystem disk;
    const std::string bytes = kAnnLines + "\x1A" + kBoLines;
    disk.set_file("DGLIST.DAT", bytes);
    disk.set_file("in.csv", "number,real_name,handle\r\n5550105555,Cy,Owl\r\n");
    auto run = run_cli(disk, arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
              "dialguard: DGLIST.DAT: Bad File Mode (error 54): a Ctrl-Z end mark at offset 28 has data after "
              "it, which no reader sees; nothing was added\n");
    EXPECT_EQ(disk.file("DGLIST.DAT"), bytes);
  }
}

// A dry run answers as the import would, and changes nothing: the part of
// a record is told as one that would be moved, the records before it are
// read; a Ctrl-Z with data after it refuses the run.
TEST(CliTornEndTest, ADryRunImportAnswersAsTheImportWouldAndChangesNothing) {
  const struct {
    std::string list;
    int status;
    std::string err;
  } cases[] = {
      {kAnnLines + "5550101234\r\nBro", 1,
       "dialguard: DGLIST.DAT: 2 lines (15 bytes) of an unfinished record (from offset 28) would be moved "
       "to "
       "DGLIST.BAD\n"
       "dialguard: in.csv: line 2: 5550101234 is already on the list; skipped\n"
       "dialguard: import --dry-run: 1 would be added, 1 skipped\n"},
      {kAnnLines + "\x1A" + kBoLines, 2,
       "dialguard: DGLIST.DAT: Bad File Mode (error 54): a Ctrl-Z end mark at offset 28 has data after it, which "
       "no "
       "reader sees; nothing was added\n"
       "dialguard: import stopped at line 2: 0 would be added, 0 skipped\n"},
  };
  for (const auto& c : cases) {
    for (const char* force : {"", "--force"}) {
      SCOPED_TRACE(c.list + force);
      MemoryFileSystem disk;
      disk.set_file("DGLIST.DAT", c.list);
      disk.set_file("in.csv", "number,real_name,handle\r\n5550101234,Di,Wren\r\n5550105555,Cy,Owl\r\n");
      auto run = run_cli(disk, *force == '\0' ? std::vector<std::string>{"import", "--dry-run", "in.csv"}
                                              : std::vector<std::string>{"import", "--dry-run", force, "in.csv"});
      if (*force == '\0') {
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
      } else {
        EXPECT_EQ(run.status, c.status == 1 ? 0 : c.status);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.err.substr(0, c.err.find('\n') + 1));
      }
      EXPECT_EQ(disk.file("DGLIST.DAT"), c.list);
      EXPECT_FALSE(disk.exists("DGLIST.BAD"));
    }
  }
}

// An unclosed quote in an earlier record moves nothing: the duplicate
// scan meets it as every reader does, naming the record, and changes
// nothing; --force appends after the list's last whole line.
TEST(CliTornEndTest, AnEarlierRecordsUnclosedQuoteMovesNothing) {
  const std::string list = kAnnLines + stored("5550105555", "Cy Dahl", "\"Ace") + kAnnLines;
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", list);
  auto scanned = run_cli(disk, {"add", "5550109876", "Bo Tran", "Kite"});
  EXPECT_EQ(scanned.status, 2);
  EXPECT_EQ(scanned.err, "dialguard: DGLIST.DAT: Input Past End (error 62): in record 2\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), list);
  auto forced = run_cli(disk, {"add", "--force", "5550109876", "Bo Tran", "Kite"});
  EXPECT_EQ(forced.status, 0);
  EXPECT_EQ(forced.err, "");
  EXPECT_EQ(disk.file("DGLIST.DAT"), list + kBoLines);
  EXPECT_FALSE(disk.exists("DGLIST.BAD"));
}

// The record is on disk once the sync is done: a close that fails after
// it is a warning, and the run still answers 0 (a script that retried
// with --force would store it twice).
TEST(CliTornEndTest, AFailedCloseAfterTheSyncIsAWarning) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kAnnLines);
  disk.fail_call(FileOperation::kClose, 2, 72);  // the first closes the look for the list
  auto run = run_cli(disk, {"add", "--force", "5550109876", "Bo Tran", "Kite"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "dialguard: DGLIST.DAT: warning: stored, but closing the list failed: Disk Media Error (error 72)\n");
  EXPECT_EQ(disk.synced_file("DGLIST.DAT"), kAnnLines + kBoLines);
}

// Readers say once that a Ctrl-Z hides data; marks at the very end alone
// are no news.
TEST(CliTornEndTest, ReadersSayOnceThatDataFollowsAnEndMark) {
  const std::vector<std::vector<std::string>> runs = {{"check", "5550109876"}, {"export"}, {"dupes"}};
  for (const auto& arguments : runs) {
    SCOPED_TRACE(arguments[0]);
    MemoryFileSystem disk;
    disk.set_file("DGLIST.DAT", kAnnLines + "\x1A" + kBoLines + "\x1A" + kBoLines);
    auto run = run_cli(disk, arguments);
    EXPECT_EQ(run.err,
              "dialguard: DGLIST.DAT: the list has data after an end mark (a Ctrl-Z at offset 28); nothing after "
              "it is read\n");
    disk.set_file("DGLIST.DAT", kAnnLines + "\x1A\x1A");
    EXPECT_EQ(run_cli(disk, arguments).err, "");
  }
}

// The check of the end needs the list open for writing; where it cannot
// be, a duplicate is still a duplicate, and a new number meets the
// append's own error.
TEST(CliTornEndTest, AListThatCannotBeWrittenStillAnswersForDuplicates) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kAnnLines);
  disk.fail_call(FileOperation::kOpenForAppending, 1, 75);
  EXPECT_EQ(run_cli(disk, {"add", "5550101234", "Ann Lee", "Quill"}).status, 1);
  disk.fail_call(FileOperation::kOpenForAppending, 1, 75);
  disk.fail_call(FileOperation::kOpenForAppending, 2, 75);
  auto refused = run_cli(disk, {"add", "5550109876", "Bo Tran", "Kite"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("(error 75)"), std::string::npos) << refused.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
}

}  // namespace
}  // namespace dg
