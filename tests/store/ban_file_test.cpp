// The ban file: found beside the list in any letter case, a missing one bans
// nothing, and ban and unban change it whole or not at all, keeping every
// other line as it stood.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/ban_file.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/outcomes.h"

namespace dg {
namespace {

using testing::error_of;
using testing::FileOperation;
using testing::MemoryFileSystem;

class BanFileTest : public ::testing::Test {
 protected:
  MemoryFileSystem disk;
  // Without a path of its own, the ban file is looked for beside the list; a path given here wins
  // over that.
  BanFile bans{disk, std::nullopt};
};

TEST_F(BanFileTest, FoundBesideTheListInAnyLetterCase) {
  // With no file on the disk yet, the answer is the upper-case default name, which a first add can
  // then create.
  EXPECT_EQ(bans.path_for_list("DGLIST.DAT"), "DGBANS.DAT");
  disk.set_file("bbs/dgbans.dat", "900^\r\n");
  EXPECT_EQ(bans.path_for_list("bbs/DGLIST.DAT"), "bbs/dgbans.dat");
  EXPECT_EQ(bans.ban_for("bbs/DGLIST.DAT", "9005550100")->pattern, "900^");
  EXPECT_EQ(BanFile(disk, "elsewhere.txt").path_for_list("bbs/DGLIST.DAT"), "elsewhere.txt");
}

// Asking about a number or reading the lines must not create the file as a side effect.
TEST_F(BanFileTest, MissingFileBansNothing) {
  EXPECT_FALSE(bans.ban_for("DGLIST.DAT", "9005550100"));
  EXPECT_TRUE(bans.read_lines("DGBANS.DAT").empty());
  EXPECT_FALSE(disk.exists("DGBANS.DAT"));
}

TEST_F(BanFileTest, UnreadableFileRaisesItsError) {
  disk.set_file("DGBANS.DAT", "900^\r\n");
  // The file exists but its first open fails. The error has to reach the caller, because treating
  // it like a missing file would quietly lift every ban.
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

struct AddCase {
  const char* comment;
  std::string before;  // "" with exists false: no file
  bool exists;
  std::string after;
};

// New lines take the line end the file already uses, and CR LF when there is none to follow. An
// unfinished last line is closed first, or 555^ and 666~ would run together as one pattern.
const AddCase kAddCases[] = {
    {"no file: made with CR LF", "", false, "666~\tprank calls\r\n"},
    {"empty file", "", true, "666~\tprank calls\r\n"},
    {"CR LF file", ";bans\r\n900^\r\n", true, ";bans\r\n900^\r\n666~\tprank calls\r\n"},
    {"LF file keeps LF", ";bans\n900^\n", true, ";bans\n900^\n666~\tprank calls\n"},
    {"last line without its end gets one", "900^\r\n555^", true, "900^\r\n555^\r\n666~\tprank calls\r\n"},
};

TEST_F(BanFileTest, AddKeepsEveryLineAndTheFilesLineEnds) {
  for (const AddCase& row : kAddCases) {
    MemoryFileSystem fresh;
    if (row.exists) fresh.set_file("DGBANS.DAT", row.before);
    BanFile file(fresh, std::nullopt);
    EXPECT_EQ(file.add_line("DGBANS.DAT", "666~", "prank calls", std::nullopt), "666~\tprank calls");
    EXPECT_EQ(fresh.file("DGBANS.DAT"), row.after) << row.comment;
    // The ban file is the sole path left, so no temporary file stays behind after a successful
    // change.
    EXPECT_EQ(fresh.paths(), std::vector<std::string>{"DGBANS.DAT"}) << row.comment;
  }
}

TEST_F(BanFileTest, AddOfAPatternThereAlreadyWritesNothing) {
  disk.set_file("DGBANS.DAT", "666~\told reason\r\n");
  // An empty result means nothing was added, and the old reason stays. The comparison covers the
  // pattern alone, not the reason.
  EXPECT_FALSE(bans.add_line("DGBANS.DAT", "666~", "new reason", std::nullopt));
  EXPECT_EQ(disk.file("DGBANS.DAT"), "666~\told reason\r\n");
  // A change ends in a rename, so a count of zero shows that the file was not replaced.
  EXPECT_EQ(disk.calls(FileOperation::kRename), 0);
  // The leading ! is part of what is compared, so an exception can stand beside a ban on the same
  // pattern.
  EXPECT_TRUE(bans.add_line("DGBANS.DAT", "!666~", "", std::nullopt));
}

TEST_F(BanFileTest, RemoveTakesEveryLineWithThePatternInAnyCase) {
  disk.set_file("DGBANS.DAT", ";x\r\nabc~\tone\r\n900^\r\n ABC~ \ttwo\r\n!abc~\r\n");
  const std::vector<BanLine> removed = bans.remove_lines("DGBANS.DAT", "abc~", std::nullopt);
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0].reason, "one");
  // Removed lines carry the numbers they had before the removal.
  EXPECT_EQ(removed[1].line_number, 4);
  EXPECT_EQ(disk.file("DGBANS.DAT"), ";x\r\n900^\r\n!abc~\r\n");
  EXPECT_EQ(bans.remove_lines("DGBANS.DAT", "!ABC~", std::nullopt).size(), 1u);
  EXPECT_EQ(disk.file("DGBANS.DAT"), ";x\r\n900^\r\n");
}

TEST_F(BanFileTest, RemoveOfNothingWritesNothingAndMakesNoFile) {
  EXPECT_TRUE(bans.remove_lines("DGBANS.DAT", "900^", std::nullopt).empty());
  EXPECT_FALSE(disk.exists("DGBANS.DAT"));
  disk.set_file("DGBANS.DAT", "555^\r\n");
  EXPECT_TRUE(bans.remove_lines("DGBANS.DAT", "900^", std::nullopt).empty());
  EXPECT_EQ(disk.calls(FileOperation::kRename), 0);
}

// A fault at each step leaves the old file and no temporary file.
TEST_F(BanFileTest, FailedChangeLeavesTheOldFile) {
  // Each pass makes one step of the replacement fail, for an add and then for a removal. Because
  // the old file is replaced only by the final rename, a failure at any step must leave its
  // content untouched.
  for (FileOperation operation :
       {FileOperation::kCreate, FileOperation::kWrite, FileOperation::kSync, FileOperation::kRename}) {
    MemoryFileSystem fresh;
    fresh.set_file("DGBANS.DAT", "900^\r\n");
    BanFile file(fresh, std::nullopt);
    fresh.fail_call(operation, 1, 61);
    EXPECT_EQ(error_of([&] { file.add_line("DGBANS.DAT", "666~", "", std::nullopt); }), 61);
    // The fault is set again so that the removal meets it as well.
    fresh.fail_call(operation, 1, 61);
    EXPECT_EQ(error_of([&] { file.remove_lines("DGBANS.DAT", "900^", std::nullopt); }), 61);
    EXPECT_EQ(fresh.file("DGBANS.DAT"), "900^\r\n");
    EXPECT_EQ(fresh.paths(), std::vector<std::string>{"DGBANS.DAT"});
  }
}

TEST(BanPatternRefusalTest, RefusesWhatCannotBeOneBanLine) {
  EXPECT_FALSE(ban_pattern_refusal("900^"));
  EXPECT_FALSE(ban_pattern_refusal("!900^"));
  // In turn: nothing, only blanks, a comment line, a tab that would start the reason, a line end
  // that would split the entry, and an exception mark with no pattern behind it.
  for (const char* pattern : {"", "  ", ";900^", "900^\tx", "900\n", "!"}) {
    EXPECT_TRUE(ban_pattern_refusal(pattern)) << '"' << pattern << '"';
  }
}

}  // namespace
}  // namespace dg
