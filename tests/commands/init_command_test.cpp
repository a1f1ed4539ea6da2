// The Init command on the in-memory screen and disk: the warning and its
// question, the list emptied in one rename (the old one kept in
// DGLIST.BAK), the sysop's details, the new list, and every failure on the
// way under the real error trap.
#include "commands/init_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/raised_error.h"
#include "tests/commands/command_fixture.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/screen_text.h"

namespace dg {
namespace {

using testing::centred;
using testing::colour_at;
using testing::CommandFixture;
using testing::dump_row;
using testing::FileOperation;
using testing::kAnnLines;
using testing::kBoLines;
using testing::row_trimmed;
using testing::screen_dump;
using testing::stored;

// The sysop's details as typed: name, handle, number.
constexpr const char* kAnnTyped = "Ann Lee\rQuill\r5550101234\r";
// A second sysop with different details, so that a run typed with these can be told from one typed
// with kAnnTyped. The carriage returns end the three entries, and the any-key pause after them is
// not answered here.
constexpr const char* kBoTyped = "Bo Tran\rKite\r5550109876\r";

constexpr const char* kTitle = "- Sysop Initialization -";
constexpr const char* kWarning = "WARNING - This will destroy any current data!";
constexpr const char* kQuestion = "Do you still wish to initialize?";
constexpr const char* kYesOrNo = "[Y]es or [N]o";
// Shares row 17 with kComplete: this one stands there while the record is being written, and
// kComplete takes its place after the file is closed.
constexpr const char* kInitializing = "Initializing DGLIST.DAT file";
constexpr const char* kComplete = "Initialization Complete";
constexpr const char* kRetryOrAbort = "[R]etry or [A]bort";

// The colour of a centred band's first body character.
std::string band_colour(const Console& console, int row, std::string_view body) {
  // The screen is 80 columns wide and columns count from 1. The 24 characters of kTitle give 40 -
  // 12 = 28; the 45 of kWarning give 40 - 22 = 18, the half rounded down. The cast keeps the
  // subtraction signed.
  return colour_at(console, row, 40 - static_cast<int>(body.size()) / 2);
}

using Outcome = testing::CommandOutcome;

// The command fixture; Init hands nothing to the command interpreter.
struct InitFixture : CommandFixture {
  // The main screen with ".i" typed at the prompt, then the command.
  Outcome run_init() {
    show_main_screen_with(".i");
    main_screen = screen_dump(console);
    return testing::outcome_of(init_command, context);
  }
  void run_loop_until_keys_run_out() { testing::run_command_loop_until_keys_run_out(context); }
  bool list_exists() const { return disk.exists(kPhoneListName); }

  // Dump taken after ".i" is shown and before the command draws anything, the reference for what
  // the dialogue must leave alone.
  std::string main_screen;
};

TEST(InitCommandTest, AsksWithTheWarningOverTheMainScreen) {
  InitFixture f;
  ASSERT_EQ(f.run_init(), Outcome::kWaiting);
  EXPECT_EQ(row_trimmed(f.console, 7), centred(kTitle));  // over the prompt and the command
  EXPECT_EQ(row_trimmed(f.console, 12), centred(kWarning));
  EXPECT_EQ(row_trimmed(f.console, 14), centred(kQuestion));
  EXPECT_EQ(row_trimmed(f.console, 24), centred(kYesOrNo));
  EXPECT_EQ(band_colour(f.console, 7, kTitle), "14/0");
  EXPECT_EQ(band_colour(f.console, 12, kWarning), "12/0*");  // blinking light red
  EXPECT_EQ(band_colour(f.console, 14, kQuestion), "3/0");
  EXPECT_EQ(colour_at(f.console, 24, 1), "14/4");
  EXPECT_EQ(colour_at(f.console, 24, 79), "14/4");
  const std::string now = screen_dump(f.console);
  for (int row = 1; row <= 25; ++row) {
    if (row == 7 || row == 12 || row == 14 || row == 24) continue;
    EXPECT_EQ(dump_row(now, row), dump_row(f.main_screen, row)) << "row " << row;
  }
  EXPECT_EQ(f.disk.requests(), 0);
}

// Starts from another sysop's list, so that finding exactly Ann's record at the end proves the old
// contents were replaced.
TEST(InitCommandTest, DetailsAreAskedInCyanBelowTheTitleAndTheListIsWritten) {
  InitFixture f;
  f.set_list(kBoLines);
  f.type("Y");
  // A look records the screen at the wait which its key answers, before that key has any effect.
  // Splitting the first letter from the rest of the entry therefore catches the prompt with its
  // field still empty.
  f.type_and_look('A');  // the first key of the name
  f.type("nn Lee\r");
  f.type_and_look('Q');  // the first key of the handle
  f.type("uill\r");
  f.type_and_look('5');  // the first key of the number
  f.type("550101234\r");
  f.type_and_look(' ');  // the any-key pause
  ASSERT_EQ(f.run_init(), Outcome::kReturned);
  // Stops the test here if a look is missing, because the checks below index looks 0 to 3.
  ASSERT_EQ(f.looks().size(), 4u);

  // The warning and the question are gone, the title stays.
  EXPECT_EQ(f.looked_row(0, 7), centred(kTitle));
  EXPECT_EQ(f.looked_row(0, 12), "Sysop Name  :");
  EXPECT_EQ(f.looked_row(0, 13), "");
  EXPECT_EQ(f.looked_row(0, 14), "");
  EXPECT_EQ(f.looked_row(0, 24), centred("Input sysop's real name"));
  EXPECT_EQ(f.looked_row(1, 13), "Sysop Handle:");
  EXPECT_EQ(f.looked_row(1, 24), centred("Input sysop's handle"));
  EXPECT_EQ(f.looked_row(2, 14), "Number      : ##########");
  EXPECT_EQ(f.looked_row(2, 24), centred("Input 10 digit phone number. Q to exit."));
  // At the pause: the details as typed, the end message, the pause prompt.
  EXPECT_EQ(f.looked_row(3, 12), "Sysop Name  : Ann Lee");
  EXPECT_EQ(f.looked_row(3, 13), "Sysop Handle: Quill");
  EXPECT_EQ(f.looked_row(3, 14), "Number      : 5550101234");
  EXPECT_EQ(f.looked_row(3, 17), centred(kComplete));
  EXPECT_EQ(f.looked_row(3, 24), centred("Press any key to continue"));

  // The labels fill columns 1 to 13 and the typed text starts at 15. Column 19 is the fifth
  // character typed, the last one of "Quill", so it falls inside the text on all three rows.
  for (int row : {12, 13, 14}) {
    EXPECT_EQ(colour_at(f.console, row, 1), "11/0") << row;  // the label
    EXPECT_EQ(colour_at(f.console, row, 15), "3/0") << row;  // the text typed
    EXPECT_EQ(colour_at(f.console, row, 19), "3/0") << row;
  }
  EXPECT_EQ(band_colour(f.console, 17, kComplete), "9/0");
  EXPECT_EQ(f.list_bytes(), kAnnLines);
  EXPECT_FALSE(f.list.is_open());
}

// Each screen row as it stood at the moment a file lock was let go: the
// record's lock goes at the close, after the sync.
TEST(InitCommandTest, CompleteIsShownOnlyOnceTheRecordIsOnDisk) {
  InitFixture f;
  std::string row_17_at_close, row_24_at_close, synced_at_close;
  // The hook runs inside the command, at the unlock, and copies what the screen and the synced
  // file hold at that moment. Looks could not show this, as they are taken at key waits and there
  // is none between the last detail and the pause.
  f.disk.watch_unlocks([&](const std::string& path, const std::string&) {
    row_17_at_close = row_trimmed(f.console, 17);
    row_24_at_close = row_trimmed(f.console, 24);
    synced_at_close = f.disk.synced_file(path);
  });
  f.type("Y");
  f.type(kAnnTyped);
  f.type_and_look(' ');
  ASSERT_EQ(f.run_init(), Outcome::kReturned);
  EXPECT_EQ(row_17_at_close, centred(kInitializing));
  EXPECT_EQ(row_24_at_close, centred("Please wait"));
  EXPECT_EQ(synced_at_close, kAnnLines);
  EXPECT_EQ(f.disk.synced_file(kPhoneListName), kAnnLines);
  EXPECT_EQ(f.looked_row(0, 17), centred(kComplete));
}

TEST(InitCommandTest, NoAtTheQuestionLeavesTheListExactlyAsItWas) {
  for (char no : {'N', 'n'}) {
    InitFixture f;
    const std::string before = kAnnLines +
                               "odd\x1a"
                               "tail";
    f.set_list(before);
    f.type(std::string(1, no));
    EXPECT_EQ(f.run_init(), Outcome::kReturned) << no;  // no pause
    EXPECT_EQ(f.list_bytes(), before) << no;
    EXPECT_EQ(f.disk.requests(), 0) << no;
  }
}

// Init left through the command loop, by No or by Abort when the old list
// cannot be moved: the main screen comes back, the row Init used is clear,
// and the list is as it was.
TEST(InitCommandTest, LeftThroughTheCommandLoopRedrawsTheMainScreen) {
  struct Leaving {
    const char* how;
    const char* keys;
    int move_error;  // 0: the old list can be moved
    int used_row;
  };
  for (const Leaving& leaving : {Leaving{"No", ".i\rn", 0, 12}, Leaving{"Abort", ".i\rYa", 75, 23}}) {
    InitFixture f;
    f.set_list(kBoLines);
    if (leaving.move_error != 0) f.disk.fail_call(FileOperation::kRename, 1, leaving.move_error);
    f.type(leaving.keys);
    f.run_loop_until_keys_run_out();
    EXPECT_EQ(row_trimmed(f.console, 7), "[DIALGUARD]>") << leaving.how;
    EXPECT_EQ(row_trimmed(f.console, leaving.used_row), "") << leaving.how;
    EXPECT_EQ(f.list_bytes(), kBoLines) << leaving.how;
  }
}

TEST(InitCommandTest, OtherKeysAtTheQuestionChangeNothing) {
  InitFixture f;
  f.set_list(kAnnLines);
  f.type_and_look('x');
  for (char key : {'Q', 'Z', ' ', '\r', '\x1b', '1'}) f.type(std::string(1, key));
  f.terminal.press(Key::scan(scan_code::kF1));
  f.terminal.press(Key::scan(scan_code::kLeft));
  f.type_and_look('n');
  ASSERT_EQ(f.run_init(), Outcome::kReturned);
  ASSERT_EQ(f.looks().size(), 2u);
  EXPECT_EQ(f.looks()[1], f.looks()[0]);
  EXPECT_EQ(f.list_bytes(), kAnnLines);
  EXPECT_FALSE(f.disk.exists("DGLIST.BAK"));
}

// At Y the list becomes an empty one in one rename, the old one kept in
// DGLIST.BAK, before any detail is asked; it never goes missing.
TEST(InitCommandTest, YesEmptiesTheListInOneRenameBeforeAnyDetailIsAsked) {
  for (char yes : {'Y', 'y'}) {
    InitFixture f;
    f.set_list(kBoLines);
    std::string list_at_name = "missing";
    f.type(std::string(1, yes));
    f.type("A");
    f.terminal.before_last_key([&] {
      if (f.list_exists()) list_at_name = f.list_bytes();
    });
    f.type("nn Lee\rQuill\r5550101234\r ");
    ASSERT_EQ(f.run_init(), Outcome::kReturned) << yes;
    EXPECT_EQ(list_at_name, "") << yes;
    EXPECT_EQ(f.disk.file("DGLIST.BAK"), kBoLines) << yes;
    EXPECT_EQ(f.list_bytes(), kAnnLines) << yes;
  }
}

TEST(InitCommandTest, YesWithNoListGoesOnAsUsual) {
  InitFixture f;
  f.type("Y");
  f.type(kAnnTyped);
  f.type(" ");
  ASSERT_EQ(f.run_init(), Outcome::kReturned);
  EXPECT_EQ(f.disk.paths(), std::vector<std::string>{kPhoneListName});
  EXPECT_EQ(f.list_bytes(), kAnnLines);
}

// The Init left at the number (or by a hang-up) leaves an empty list that
// every reader reads, and the old one in DGLIST.BAK to undo it.
TEST(InitCommandTest, QuitAtTheNumberLeavesAnEmptyListAndTheBackup) {
  for (const char* quit : {"Q\r", "q\r"}) {
    InitFixture f;
    f.set_list(kAnnLines);
    f.type("Y");
    f.type("Ann Lee\rQuill\r");
    f.type(quit);
    ASSERT_EQ(f.run_init(), Outcome::kReturned) << quit;  // no pause
    EXPECT_EQ(f.disk.paths(), (std::vector<std::string>{"DGLIST.BAK", kPhoneListName})) << quit;
    EXPECT_EQ(f.disk.file("DGLIST.BAK"), kAnnLines) << quit;
    EXPECT_EQ(f.list_bytes(), "") << quit;
    EXPECT_EQ(row_trimmed(f.console, 17), "") << quit;
    f.list.open_list_for_reading();
    EXPECT_TRUE(f.list.list_at_end()) << quit;
  }
}

TEST(InitCommandTest, WrongLengthNumberIsAskedAgainWhileTheListStaysDeleted) {
  InitFixture f;
  f.set_list(kBoLines);
  f.type("Y");
  // Nine digits are refused, then 5 + 5501012345 makes eleven and is refused as well, then 5 +
  // 550101234 makes the ten that are accepted. Both looks find the field reset to its placeholders
  // and the new message in place of the first prompt. Name and handle are typed once and kept.
  f.type("Ann Lee\rQuill\r555010123\r");  // 9 characters
  f.type_and_look('5');
  f.type("5501012345\r");  // 11 characters
  f.type_and_look('5');
  f.type("550101234\r ");
  ASSERT_EQ(f.run_init(), Outcome::kReturned);
  for (std::size_t look : {0u, 1u}) {
    EXPECT_EQ(f.looked_row(look, 14), "Number      : ##########") << look;
    EXPECT_EQ(f.looked_row(look, 24), centred("Number must be 10 digits only! Q to exit")) << look;
  }
  EXPECT_EQ(f.list_bytes(), kAnnLines);
}

TEST(InitCommandTest, EmptyNameAndHandleAreWrittenAsEmptyLines) {
  InitFixture f;
  f.type("Y\r\r5550101234\r ");
  ASSERT_EQ(f.run_init(), Outcome::kReturned);
  // The file holds number, name and handle in that order, although the number is typed last. An
  // empty detail still gets its line end, so the record keeps three lines: 12 + 2 + 2 = 16 bytes.
  EXPECT_EQ(f.list_bytes(), "5550101234\r\n\r\n\r\n");
}

struct EarlierList {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // path, bytes
  std::string list_name;                                   // where the new list is
  bool backup;                                             // whether DGLIST.BAK holds the old list
};

// The list keeps the name it was found by, in any letter case; an empty
// one leaves no backup.
TEST(InitCommandTest, CompletedInitLeavesOnlyTheSysopRecordWhateverWasThere) {
  const EarlierList cases[] = {
      {"no list", {}, kPhoneListName, false},
      {"an empty list", {{"DGLIST.DAT", ""}}, kPhoneListName, false},
      {"one record", {{"DGLIST.DAT", kBoLines}}, kPhoneListName, true},
      {"many records, longer than the new one",
       {{"DGLIST.DAT", kBoLines + kBoLines + kAnnLines + kBoLines}},
       kPhoneListName,
       true},
      {"a list from a DOS disk, lower case", {{"dglist.dat", kBoLines}}, "dglist.dat", true},
      {"a damaged list", {{"DGLIST.DAT", "55501\x1a\r\n\"x"}}, kPhoneListName, true},
  };
  for (const EarlierList& earlier : cases) {
    InitFixture f;
    for (const auto& [path, bytes] : earlier.files) f.disk.set_file(path, bytes);
    f.type("Y");
    f.type(kAnnTyped);
    f.type(" ");
    ASSERT_EQ(f.run_init(), Outcome::kReturned) << earlier.name;
    std::vector<std::string> left{earlier.list_name};
    if (earlier.backup) left.insert(left.begin(), "DGLIST.BAK");  // the old list, to undo it
    EXPECT_EQ(f.disk.paths(), left) << earlier.name;
    EXPECT_EQ(f.disk.file(earlier.list_name), kAnnLines) << earlier.name;
    if (earlier.backup) {
      EXPECT_EQ(f.disk.file("DGLIST.BAK"), earlier.files.front().second) << earlier.name;
    }
  }
}

TEST(InitCommandTest, InitTwiceLeavesOnlyTheSecondSysopRecord) {
  InitFixture f;
  f.type("Y");
  f.type(kAnnTyped);
  f.type(" ");
  ASSERT_EQ(f.run_init(), Outcome::kReturned);
  // Queued after the first run has returned, on the same disk and screen. A second run that
  // appended would leave two records.
  f.type("Y");
  f.type(kBoTyped);
  f.type(" ");
  ASSERT_EQ(f.run_init(), Outcome::kReturned);
  EXPECT_EQ(f.list_bytes(), kBoLines);
}

// A failure while the list is emptied (the backup's write, the rename)
// is shown through the trap with the dialogue under it; Retry empties it
// again, and Abort leaves the list exactly as it was.
struct EmptyingFault {
  const char* name;
  FileOperation operation;
  int error;
  const char* message;
};

const EmptyingFault kEmptyingFaults[] = {
    {"the backup's write", FileOperation::kWrite, 61, "ERROR - Disk Full"},
    {"the rename", FileOperation::kRename, 75, "ERROR - Path/File Access"},
};

TEST(InitCommandTest, AFailureWhileEmptyingIsShownAndRetryEmptiesTheListOnce) {
  for (const EmptyingFault& fault : kEmptyingFaults) {
    SCOPED_TRACE(fault.name);
    InitFixture f;
    f.set_list(kBoLines);
    f.disk.fail_call(fault.operation, 1, fault.error);
    f.disk.fail_call(fault.operation, 2, fault.error);
    f.type("Y");
    f.type_and_look('x');  // not an answer: the trap waits on
    f.type_and_look('R');
    f.type_and_look('r');
    f.type(kAnnTyped);
    f.type(" ");
    ASSERT_EQ(f.run_init(), Outcome::kReturned);
    ASSERT_EQ(f.looks().size(), 3u);
    EXPECT_EQ(f.looked_row(0, 23), centred(fault.message));
    EXPECT_EQ(f.looked_row(0, 24), centred(kRetryOrAbort));
    EXPECT_EQ(f.looked_row(0, 12), centred(kWarning));  // the dialogue stays under the trap
    EXPECT_EQ(f.looked_row(1, 23), f.looked_row(0, 23));
    EXPECT_EQ(f.looked_row(2, 23), centred(fault.message));  // failed again
    EXPECT_EQ(row_trimmed(f.console, 23), "");
    EXPECT_EQ(f.list_bytes(), kAnnLines);
    EXPECT_EQ(f.disk.file("DGLIST.BAK"), kBoLines);
  }
}

TEST(InitCommandTest, AbortAfterAFailureWhileEmptyingLeavesTheListUntouched) {
  for (const EmptyingFault& fault : kEmptyingFaults) {
    SCOPED_TRACE(fault.name);
    InitFixture f;
    f.set_list(kBoLines);
    f.disk.fail_call(fault.operation, 1, fault.error);
    f.type("YA");
    EXPECT_EQ(f.run_init(), Outcome::kAbandoned);
    EXPECT_EQ(row_trimmed(f.console, 23), "");
    EXPECT_EQ(f.list_bytes(), kBoLines);
    EXPECT_FALSE(f.disk.exists("DGLIST.BAK"));
  }
}

// A read-only list is the sysop's protection: Init finds out before it
// takes anything away, shows the error through the trap, and keeps the
// list (and nothing is asked for).
TEST(InitCommandTest, AListThatCannotBeReplacedIsKeptWithItsError) {
  for (const int error : {75, 70}) {
    InitFixture f;
    f.set_list(kBoLines);
    f.disk.fail_call(FileOperation::kOpenForAppending, 1, error);
    f.type("Y");
    // This A is the answer to the trap. If the name were asked for instead, it would be taken as
    // the first letter and the run would end as kWaiting, so kAbandoned also proves that no detail
    // was requested.
    f.type_and_look('A');
    ASSERT_EQ(f.run_init(), Outcome::kAbandoned) << error;
    EXPECT_EQ(f.looked_row(0, 23),
              centred(error == 75 ? "ERROR - Path/File Access" : "ERROR - Disk Write Protected"));
    EXPECT_EQ(f.looked_row(0, 12), centred("WARNING - This will destroy any current data!"));
    EXPECT_EQ(f.list_bytes(), kBoLines) << error;
    EXPECT_FALSE(f.disk.exists("DGLIST.BAK")) << error;
  }
}

// Init twice: the backup holds the list from before the second, replacing
// the first's.
TEST(InitCommandTest, TheBackupHoldsTheListFromBeforeTheLastInit) {
  InitFixture f;
  f.set_list(kBoLines);
  f.type("Y");
  f.type(kAnnTyped);
  f.type(" ");
  ASSERT_EQ(f.run_init(), Outcome::kReturned);
  EXPECT_EQ(f.disk.file("DGLIST.BAK"), kBoLines);
  f.type("Y");
  f.type(kAnnTyped);
  f.type(" ");
  ASSERT_EQ(f.run_init(), Outcome::kReturned);
  // The backup changes from Bo's list to Ann's, so the second run overwrote it and did not stop at
  // the name already being in use.
  EXPECT_EQ(f.disk.file("DGLIST.BAK"), kAnnLines);
  EXPECT_EQ(f.list_bytes(), kAnnLines);
}

struct CreateFault {
  const char* name;
  FileOperation operation;
  int nth;
  int error;
  // How much of the failing write still reaches the disk. Ann's record is 28 bytes: the number
  // with its line end takes 12, so 15 stops after "Ann"; the handle ends at 26, so 27 stops
  // between its carriage return and line feed.
  std::size_t bytes_through;
  const char* message;
};

// The record is one write, appended to the emptied list: a failure may
// still let part of it through.
const CreateFault kCreateFaults[] = {
    {"write-protected at the open", FileOperation::kOpenForAppending, 1, 70, 0, "ERROR - Disk Write Protected"},
    {"not ready at the open", FileOperation::kOpenForAppending, 1, 71, 0, "ERROR - Disk Not Ready"},
    {"access denied at the open", FileOperation::kOpenForAppending, 1, 75, 0, "ERROR - Path/File Access"},
    {"full at the open", FileOperation::kOpenForAppending, 1, 61, 0, "ERROR - Disk Full"},
    {"full part way through the name", FileOperation::kWrite, 1, 61, 15, "ERROR - Disk Full"},
    {"full at the handle's line end", FileOperation::kWrite, 1, 61, 27, "ERROR - Disk Full"},
    {"write-protected at the write", FileOperation::kWrite, 1, 70, 0, "ERROR - Disk Write Protected"},
    {"not ready at the write", FileOperation::kWrite, 1, 71, 0, "ERROR - Disk Not Ready"},
    {"access denied at the write", FileOperation::kWrite, 1, 75, 0, "ERROR - Path/File Access"},
    {"full at the sync", FileOperation::kSync, 1, 61, 0, "ERROR - Disk Full"},
};

TEST(InitCommandTest, CreationFaultIsShownAndRetryGivesExactlyOneRecord) {
  for (const CreateFault& fault : kCreateFaults) {
    InitFixture f;
    f.set_list(kBoLines);
    f.type("YA");  // the faults come after the list is emptied
    f.terminal.before_last_key(
        [&] { f.disk.fail_call(fault.operation, fault.nth, fault.error, fault.bytes_through); });
    f.type(kAnnTyped + 1);
    f.type_and_look('R');
    f.type_and_look(' ');
    ASSERT_EQ(f.run_init(), Outcome::kReturned) << fault.name;
    EXPECT_EQ(f.looked_row(0, 23), centred(fault.message)) << fault.name;
    EXPECT_EQ(f.looked_row(0, 24), centred(kRetryOrAbort)) << fault.name;
    EXPECT_EQ(f.looked_row(0, 17), centred(kInitializing)) << fault.name;  // not yet complete
    EXPECT_EQ(band_colour(f.console, 17, kComplete), "9/0") << fault.name;
    EXPECT_EQ(f.looked_row(1, 23), "") << fault.name;
    EXPECT_EQ(f.looked_row(1, 17), centred(kComplete)) << fault.name;
    EXPECT_EQ(f.list_bytes(), kAnnLines) << fault.name;
    EXPECT_EQ(f.disk.synced_file(kPhoneListName), kAnnLines) << fault.name;
    EXPECT_FALSE(f.list.is_open()) << fault.name;
  }
}

TEST(InitCommandTest, CreationFaultShowsItsMessageInBlinkingWhiteOnBlue) {
  InitFixture f;
  f.type("YA");
  f.terminal.before_last_key([&] { f.disk.fail_call(FileOperation::kWrite, 1, 61); });
  f.type(kAnnTyped + 1);
  ASSERT_EQ(f.run_init(), Outcome::kWaiting);
  EXPECT_EQ(band_colour(f.console, 23, "ERROR - Disk Full"), "15/1*");
  EXPECT_EQ(colour_at(f.console, 23, 1), "15/1*");
  EXPECT_EQ(colour_at(f.console, 24, 1), "14/4");
}

TEST(InitCommandTest, AbortAtACreationFaultLeavesNoFragment) {
  for (const CreateFault& fault : kCreateFaults) {
    InitFixture f;
    f.set_list(kBoLines);
    f.type("YA");  // the faults come after the list is emptied
    f.terminal.before_last_key(
        [&] { f.disk.fail_call(fault.operation, fault.nth, fault.error, fault.bytes_through); });
    f.type(kAnnTyped + 1);
    f.type("A");
    ASSERT_EQ(f.run_init(), Outcome::kAbandoned) << fault.name;
    EXPECT_EQ(f.list_bytes(), "") << fault.name;  // emptied, never missing
    EXPECT_NE(row_trimmed(f.console, 17), centred(kComplete)) << fault.name;
    EXPECT_FALSE(f.list.is_open()) << fault.name;
  }
}

}  // namespace
}  // namespace dg
