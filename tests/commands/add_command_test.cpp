// The Add command on the in-memory screen: the entry dialogue, the
// duplicate scan and its choice, the append and the another-entry question,
// with the list's bytes after each.
#include "commands/add_command.h"

#include <gtest/gtest.h>

#include "commands/check_command.h"
#include "tests/commands/command_fixture.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/screen_text.h"
#include "tests/fakes/scripted_steps.h"
#include "tests/fakes/side_file_parts.h"

namespace dg {
namespace {

using testing::centred;
using testing::colour_at;
using testing::CommandFixture;
using testing::FileOperation;
using testing::kAnnLines;
using testing::kBo;
using testing::kBoLines;
using testing::kCyLines;
using testing::only_part;
using testing::row_trimmed;
using testing::ScriptedSteps;
using testing::stored;

const std::string kAnotherQuestionRow = centred("[Y]es or [N]o");

TEST(AddCommandTest, NewNumberIsAppendedAsNumberRealNameHandle) {
  CommandFixture f;
  f.set_list(kAnnLines + kBoLines);
  f.type("Cy Dahl\rOwl\r5550105555\r");
  f.type_and_look('n');
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.list_bytes(), kAnnLines + kBoLines + kCyLines);
  EXPECT_EQ(f.disk.synced_file("DGLIST.DAT"), kAnnLines + kBoLines + kCyLines);  // on disk before "Another?"
  EXPECT_EQ(f.looked_row(0, 7), "Real name   : Cy Dahl");
  EXPECT_EQ(f.looked_row(0, 8), "Handle      : Owl");
  EXPECT_EQ(f.looked_row(0, 9), "Number      : 5550105555");
  EXPECT_EQ(f.looked_row(0, 15), "Another?");
  EXPECT_EQ(f.looked_row(0, 24), kAnotherQuestionRow);
  for (int row : {18, 19, 20}) EXPECT_EQ(f.looked_row(0, row), "") << row;
  EXPECT_EQ(colour_at(f.console, 7, 1), "6/0");
  EXPECT_EQ(colour_at(f.console, 7, 15), "7/0");  // typed in light grey
  EXPECT_EQ(colour_at(f.console, 9, 15), "9/0");  // the number in light blue
  EXPECT_EQ(colour_at(f.console, 15, 1), "11/0");
  EXPECT_EQ(colour_at(f.console, 15, 8), "11/0*");  // the question mark blinks
  EXPECT_FALSE(f.list.is_open());
}

TEST(AddCommandTest, DuplicateScanWritesNothingAndClosesTheListBeforeAppending) {
  CommandFixture f;
  f.set_list(kAnnLines + kBoLines);
  std::string row_24_at_close;
  f.watched.on_reading_closed([&] { row_24_at_close = row_trimmed(f.console, 24); });
  f.type("Cy Dahl\rOwl\r5550105555\rN");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(row_24_at_close, centred("Input 10 digit phone number. Q to exit."));
}

// The same number typed twice with a leading double quote: the second
// Add compares the form the first one stored, and catches it.
TEST(AddCommandTest, ANumberStoredAsItsNearestTextIsCaughtAsADuplicateOfItself) {
  CommandFixture f;
  f.set_list(kAnnLines);
  f.type("Di Wren\rFinch\r\"555010123\rY");
  f.type("Di Wren\rFinch\r\"555010123\r");
  f.type_and_look('b');
  f.type("n");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.looked_row(0, 18), "Number already exists!");
  EXPECT_EQ(f.list_bytes(), kAnnLines + stored("'555010123", "Di Wren", "Finch"));
}

TEST(AddCommandTest, DuplicateIsShownAndAbortDropsTheEntry) {
  CommandFixture f;
  f.set_list(kBoLines + kAnnLines);
  f.type("Cy Dahl\rOwl\r5550101234\r");
  f.type_and_look('b');
  f.type_and_look('n');
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.looked_row(0, 18), "Number already exists!");
  EXPECT_EQ(f.looked_row(0, 19), "Real Name: Ann Lee");
  EXPECT_EQ(f.looked_row(0, 20), "Handle   : Quill");
  EXPECT_EQ(f.looked_row(0, 24), centred("a[B]ort   [A]dd"));
  for (int row : {18, 19, 20}) EXPECT_EQ(f.looked_row(1, row), "") << row;
  EXPECT_EQ(f.looked_row(1, 15), "Another?");
  EXPECT_EQ(f.list_bytes(), kBoLines + kAnnLines);
}

TEST(AddCommandTest, DuplicateAddedAllTheSameIsThenShownTwiceByCheck) {
  CommandFixture f;
  f.set_list(kAnnLines);
  f.type("Cy Dahl\rOwl\r5550101234\raN");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.list_bytes(), kAnnLines + stored("5550101234", "Cy Dahl", "Owl"));

  f.type("5550101234\r");
  f.type_and_look('c');
  f.type_and_look('c');
  f.type(" ");
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(f.looked_row(0, 11), "Real Name: Ann Lee");
  EXPECT_EQ(f.looked_row(1, 11), "Real Name: Cy Dahl");
}

TEST(AddCommandTest, OnlyTheFirstOfSeveralRecordsWithTheNumberIsShown) {
  CommandFixture f;
  // The scan stops at the first match: the second is never shown.
  f.set_list(kBoLines + kAnnLines + stored("5550101234", "Second", "x"));
  f.type("Cy Dahl\rOwl\r5550101234\r");
  f.type_and_look('B');
  f.type("N");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.looked_row(0, 19), "Real Name: Ann Lee");
  EXPECT_EQ(row_trimmed(f.console, 23), "");  // no error met
}

// A writer killed in the middle of a record left part of it at the end:
// the scan reads past it, the append moves it aside and says so on row 23,
// in the trap's colours, until the next entry begins; the new record is
// read back.
TEST(AddCommandTest, APartOfARecordAtTheEndIsMovedAsideAndTold) {
  CommandFixture f;
  f.set_list(kAnnLines + "5550101234\r\nBro");
  f.type("Cy Dahl\rOwl\r5550105555\r");
  f.type_and_look('Y');
  f.type_and_look('D');  // the next entry's first key
  f.type("ee\rMoth\r");
  f.type("Q");
  f.run(add_command, ".a");
  EXPECT_EQ(f.looked_row(0, 23), centred("2 lines (15 bytes) of an unfinished record moved to DGLIST.BAD"));
  EXPECT_EQ(f.looked_row(1, 23), "");
  EXPECT_EQ(f.list_bytes(), kAnnLines + kCyLines);
  EXPECT_EQ(only_part(f.disk.file("DGLIST.BAD")), "5550101234\r\nBro");
}

// The repair comes with the append: an Add that stores nothing (the
// duplicate given up with B) leaves the list, torn or lacking its last
// line end, exactly as it was; the duplicate in a last record lacking only
// its line end is still found.
TEST(AddCommandTest, AnAddThatStoresNothingRepairsNothing) {
  const std::string lists[] = {kAnnLines + "5550101234\r\nBro", kAnnLines + "5550105555\r\nCy Dahl\r\nOwl"};
  const std::string numbers[] = {"5550101234", "5550105555"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(lists[i]);
    CommandFixture f;
    f.set_list(lists[i]);
    f.type("Cy Dahl\rOwl\r" + numbers[i] + "\r");
    f.type_and_look('B');
    f.type("N");
    EXPECT_TRUE(f.run(add_command, ".a"));
    EXPECT_EQ(row_trimmed(f.console, 23), "");
    EXPECT_EQ(f.list_bytes(), lists[i]);
    EXPECT_FALSE(f.disk.exists("DGLIST.BAD"));
  }
}

TEST(AddCommandTest, ALastRecordLackingOnlyItsLineEndGetsItAndTheAddIsTold) {
  CommandFixture f;
  f.set_list(kAnnLines + "5550105555\r\nCy Dahl\r\nOwl");
  f.type("Dee Ray\rMoth\r5550107777\r");
  f.type_and_look('N');
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.looked_row(0, 23), centred("Line end added to the last record"));
  EXPECT_EQ(colour_at(f.console, 23, 40), "15/1*");
  EXPECT_EQ(f.list_bytes(), kAnnLines + kCyLines + stored("5550107777", "Dee Ray", "Moth"));
  EXPECT_FALSE(f.disk.exists("DGLIST.BAD"));
}

// A Ctrl-Z with data after it hides whatever is added: the Add is refused
// through the trap, naming where the mark is, and nothing is stored.
TEST(AddCommandTest, ACtrlZWithDataAfterItIsRefusedThroughTheTrap) {
  CommandFixture f;
  f.set_list(kAnnLines + "\x1A" + kBoLines);
  f.type("Cy Dahl\rOwl\r5550105555\r");
  f.type_and_look('A');
  EXPECT_THROW(f.run(add_command, ".a"), CommandAbandoned);
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - Data After End Mark at Offset 28"));
  EXPECT_EQ(f.looked_row(0, 24), centred("[R]etry or [A]bort"));
  EXPECT_EQ(f.list_bytes(), kAnnLines + "\x1A" + kBoLines);
}

// The scan reads the list as its end's repair would leave it only for
// itself: an Add abandoned at a failed open leaves nothing behind, so a
// record another node appends (mending the end) is found by the next Check.
TEST(AddCommandTest, AnAddAbandonedAtTheScanLeavesLaterReadsSeeingTheList) {
  CommandFixture f;
  f.set_list(kAnnLines + "5550101234\r\nBro");
  f.disk.fail_call(FileOperation::kOpenForReading, 1, 72);
  f.type("Cy Dahl\rOwl\r5550105555\r");
  f.type_and_look('A');  // Abort at the scan's error
  EXPECT_THROW(f.run(add_command, ".a"), CommandAbandoned);
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - Disk Media Error"));
  EXPECT_EQ(f.list_bytes(), kAnnLines + "5550101234\r\nBro");

  PhoneList other_node(f.disk);
  ScriptedSteps steps;
  other_node.append_record(kBo, steps);
  f.list.close_list();  // as the command loop does at its top
  f.type("5550109876\r");
  f.type_and_look('Q');
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(f.looked_row(1, 11), "Real Name: Bo Tran");
}

// A number another node adds between the scan and the append is looked for
// again under the append's lock, and asked about as a duplicate the scan
// found: B stores nothing, A stores the entry all the same.
TEST(AddCommandTest, ANumberAddedSinceTheScanGetsTheDuplicateWarning) {
  const std::string others = stored("5550105555", "Cy Other", "Elsewhere");
  for (const char answer : {'B', 'A'}) {
    SCOPED_TRACE(answer);
    CommandFixture f;
    f.set_list(kAnnLines);
    bool added = false;
    f.watched.on_reading_closed([&] {
      if (added) return;
      added = true;
      PhoneList other_node(f.disk);
      ScriptedSteps steps;
      other_node.append_record(PhoneRecord{"5550105555", "Cy Other", "Elsewhere"}, steps);
    });
    f.type("Cy Dahl\rOwl\r5550105555\r");
    f.type_and_look(answer);
    f.type("N");
    EXPECT_TRUE(f.run(add_command, ".a"));
    EXPECT_EQ(f.looked_row(0, 18), "Number already exists!");
    EXPECT_EQ(f.looked_row(0, 19), "Real Name: Cy Other");
    EXPECT_EQ(f.looked_row(0, 24), centred("a[B]ort   [A]dd"));
    EXPECT_EQ(f.list_bytes(), answer == 'B' ? kAnnLines + others : kAnnLines + others + kCyLines);
    for (int row : {18, 19, 20}) EXPECT_EQ(row_trimmed(f.console, row), "") << row;
  }
}

// The full screen appends to whatever file the list is, as it always has:
// only the command line refuses a file of other-length numbers.
TEST(AddCommandTest, AListOfOtherLengthNumbersTakesTheEntry) {
  CommandFixture f;
  f.set_list(stored("555-010-1234", "Ann Lee", "Quill"));
  f.type("Cy Dahl\rOwl\r5550105555\rN");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.list_bytes(), stored("555-010-1234", "Ann Lee", "Quill") + kCyLines);
}

TEST(AddCommandTest, QuitAtTheNumberWritesNothing) {
  CommandFixture f;
  f.set_list(kAnnLines);
  f.type("Cy Dahl\rOwl\rq\r");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.list_bytes(), kAnnLines);
  EXPECT_EQ(f.disk.calls(FileOperation::kOpenForReading), 0);
  EXPECT_EQ(f.disk.calls(FileOperation::kOpenForAppending), 0);
}

TEST(AddCommandTest, YesBlanksTheDialogueAndTakesASecondEntry) {
  CommandFixture f;
  f.set_list(kAnnLines);
  f.type("Bo Tran\rKite\r5550109876\ry");
  f.type_and_look('C');  // the first key of the second entry
  f.type("y Dahl\rOwl\r5550105555\rn");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.looked_row(0, 7), "Real name   :");
  for (int row = 8; row <= 15; ++row) EXPECT_EQ(f.looked_row(0, row), "") << row;
  EXPECT_EQ(f.looked_row(0, 24), centred("Input user's real first and last name"));
  EXPECT_EQ(f.list_bytes(), kAnnLines + kBoLines + kCyLines);
}

TEST(AddCommandTest, HandlePromptIsShownWhileTheHandleIsTyped) {
  CommandFixture f;
  f.set_list(kAnnLines);
  f.type("Cy Dahl\r");
  EXPECT_FALSE(f.run(add_command, ".a"));
  EXPECT_EQ(row_trimmed(f.console, 24), centred("Input user's handle"));
  EXPECT_EQ(row_trimmed(f.console, 8), "Handle      :");
  EXPECT_EQ(f.console.cursor_row(), 8);
  EXPECT_EQ(f.console.cursor_column(), 15);
}

TEST(AddCommandTest, WrongLengthNumberRedrawsOnlyTheNumberField) {
  CommandFixture f;
  f.set_list(kAnnLines);
  f.type("Cy Dahl\rOwl\r555010555\r");  // 9 characters
  EXPECT_FALSE(f.run(add_command, ".a"));
  EXPECT_EQ(row_trimmed(f.console, 24), centred("Number must be 10 digits only! Q to exit"));
  EXPECT_EQ(row_trimmed(f.console, 7), "Real name   : Cy Dahl");
  EXPECT_EQ(row_trimmed(f.console, 8), "Handle      : Owl");
  EXPECT_EQ(row_trimmed(f.console, 9), "Number      : ##########");
  EXPECT_EQ(f.list_bytes(), kAnnLines);
}

TEST(AddCommandTest, EmptyRealNameAndHandleAreStoredAsEmptyLines) {
  CommandFixture f;
  f.set_list(kAnnLines);
  f.type("\r\r5550105555\rN");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.list_bytes(), kAnnLines + "5550105555\r\n\r\n\r\n");
}

TEST(AddCommandTest, SameLettersInAnotherCaseAreNoDuplicate) {
  CommandFixture f;
  f.set_list(stored("555ABC1234", "Ann Lee", "Quill"));
  f.type("Cy Dahl\rOwl\r555abc1234\r");
  f.type_and_look('N');
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.looked_row(0, 18), "");
  EXPECT_EQ(f.list_bytes(), stored("555ABC1234", "Ann Lee", "Quill") + stored("555abc1234", "Cy Dahl", "Owl"));
}

TEST(AddCommandTest, AfterAbortAtADuplicateTheNextEntryScansAfresh) {
  CommandFixture f;
  f.set_list(kAnnLines);
  f.type("Cy Dahl\rOwl\r5550101234\rBy");
  f.type("Cy Dahl\rOwl\r5550101234\r");
  f.type_and_look('A');  // shown again: the list was closed and opened anew
  f.type("N");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.looked_row(0, 18), "Number already exists!");
  EXPECT_EQ(f.list_bytes(), kAnnLines + stored("5550101234", "Cy Dahl", "Owl"));
}

TEST(AddCommandTest, MissingListFailsAtTheScanAndCreatesNothing) {
  CommandFixture f;
  f.type(".a\rCy Dahl\rOwl\r5550105555\r");
  f.type_and_look('A');
  f.run_loop_until_keys_run_out();
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - File Not Found"));
  EXPECT_FALSE(f.disk.exists("DGLIST.DAT"));
  EXPECT_EQ(row_trimmed(f.console, 7), "[DIALGUARD]>");
}

TEST(AddCommandTest, FullDiskAtTheAppendIsRetriedAndTheRecordWrittenOnce) {
  CommandFixture f;
  f.set_list(kAnnLines);
  f.disk.fail_call(FileOperation::kWrite, 1, 61);
  f.type("Cy Dahl\rOwl\r5550105555\r");
  f.type_and_look('R');
  f.type("N");
  EXPECT_TRUE(f.run(add_command, ".a"));
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - Disk Full"));
  EXPECT_EQ(f.list_bytes(), kAnnLines + kCyLines);
}

}  // namespace
}  // namespace dg
