/*
 * Checks the error message table and the trap that puts a runtime error to the operator as a
 * retry-or-abort question. Table tests compare messages by number. Trap tests queue the answer
 * keys first, then run a step that raises RaisedError, and read the screen either afterwards or
 * from a hook that fires just before a chosen key is delivered. An answer of R runs the step
 * again, and A leaves through CommandAbandoned. An error that the trap cannot take ends the run,
 * which exit_status_of turns into a status, so the console can still be examined.
 */
#include "errors/error_trap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/error_table.h"
#include "platform/program_exit.h"
#include "platform/raised_error.h"
#include "tests/fakes/console_fixture.h"
#include "tests/fakes/outcomes.h"
#include "tests/fakes/screen_text.h"
#include "tests/fakes/scripted_terminal.h"
#include "tests/fakes/test_names.h"

namespace dg {
namespace {

using testing::centred_band;
using testing::colour_at;
using testing::exit_status_of;
using testing::row_text;
using testing::row_trimmed;

// The characters of one row of a screen taken while the trap waited.
std::string row_of(const CellGrid& cells, int row) {
  std::string text;
  // Rows are counted from 1 as on the screen while the grid counts from 0, so row 23 is read from
  // cells[22]; row 0 would index before the grid.
  for (const Cell& cell : cells[row - 1]) text.push_back(static_cast<char>(cell.ch));
  return text;
}

std::string trimmed(std::string text) {
  // Cuts trailing blanks and keeps the leading ones that centre a message. For text that is empty
  // or all blanks the search gives npos, and npos + 1 wraps to 0, so the whole string is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// --- The message table ------------------------------------------------------

struct MessageCase {
  int number;
  const char* message;
};

// Carries nothing but the parameter; the two instantiations below run the same body over numbers
// with an entry and numbers without one.
class ErrorTableTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorTableTest, GivesTheNumbersMessage) {
  EXPECT_EQ(error_message(GetParam().number), GetParam().message) << GetParam().number;
}

// The generator names each case after its number, as in Error53, and GoogleTest needs those names
// unique within an instantiation, so a number may be listed once here. A number left out of this
// list belongs to the fallback cases below.
INSTANTIATE_TEST_SUITE_P(
    EveryEntry, ErrorTableTest,
    ::testing::Values(
        MessageCase{1, "3101ERROR - NEXT Without FOR"}, MessageCase{2, "3101ERROR - Syntax Error"},
        MessageCase{3, "3101ERROR - RETURN Without GOSUB"}, MessageCase{4, "3101ERROR - Out of Data"},
        MessageCase{5, "3101ERROR - Illegal Function Call"}, MessageCase{6, "3101ERROR - Overflow"},
        MessageCase{7, "3101ERROR - Out of Memory"}, MessageCase{8, "3101ERROR - Undefined Line Number"},
        MessageCase{9, "3101ERROR - Subscript Out of Range"}, MessageCase{10, "3101ERROR - Duplicate Definition"},
        MessageCase{11, "3101ERROR - Division by Zero"}, MessageCase{12, "3101ERROR - Illegal Direct"},
        MessageCase{13, "3101ERROR - Type Mismatch"}, MessageCase{14, "3101ERROR - Out of String Space"},
        MessageCase{15, "3101ERROR - String Too Long"}, MessageCase{16, "3101ERROR - String Formula Too Complex"},
        MessageCase{17, "3101ERROR - Can't Continue"}, MessageCase{18, "3101ERROR - No RESUME"},
        MessageCase{19, "3101ERROR - RESUME Without Error"}, MessageCase{22, "3101ERROR - Missing Operand"},
        MessageCase{23, "3101ERROR - Line Buffer Overflow"}, MessageCase{24, "3101ERROR - Device Timeout"},
        MessageCase{25, "3101ERROR - Device Fault"}, MessageCase{26, "3101ERROR - FOR Without NEXT"},
        MessageCase{27, "3101ERROR - Out of Paper"}, MessageCase{29, "3101ERROR - WHILE Without WEND"},
        MessageCase{30, "3101ERROR - WEND Without WHILE"}, MessageCase{50, "3101ERROR - FIELD Overflow"},
        MessageCase{51, "3101ERROR - Internal Error"}, MessageCase{52, "3101ERROR - Bad File Number"},
        MessageCase{53, "3101ERROR - File Not Found"}, MessageCase{54, "3101ERROR - Bad File Mode"},
        MessageCase{55, "3101ERROR - File Already Open"}, MessageCase{57, "3101ERROR - Device I/O"},
        MessageCase{58, "3101ERROR - File Already Exists"}, MessageCase{61, "3101ERROR - Disk Full"},
        MessageCase{63, "3101ERROR - Bad Record Number"}, MessageCase{64, "3101ERROR - Bad File Name"},
        MessageCase{66, "3101ERROR - Direct Statement in File"}, MessageCase{67, "3101ERROR - Too Many Files"},
        MessageCase{68, "3101ERROR - Device Unavailable"},
        MessageCase{69, "3101ERROR - Communications Buffer Overflow"},
        MessageCase{70, "3101ERROR - Disk Write Protected"}, MessageCase{71, "3101ERROR - Disk Not Ready"},
        MessageCase{72, "3101ERROR - Disk Media Error"}, MessageCase{73, "3101ERROR - Advanced Feature"},
        MessageCase{74, "3101ERROR - Rename Across Disks"}, MessageCase{75, "3101ERROR - Path/File Access"},
        MessageCase{76, "3101ERROR - Path Not Found"}),
    [](const auto& info) { return "Error" + std::to_string(info.param.number); });

// Takes the gaps of the list above, with 31 to 49 represented by its two ends, plus values outside
// the table on both sides. The instantiation prefix differs, so these test names cannot collide
// with those of the entries.
INSTANTIATE_TEST_SUITE_P(
    NumbersWithoutAnEntry, ErrorTableTest,
    ::testing::Values(MessageCase{62, "3101ERROR - Unprintable"},  // data ends inside a record
                      MessageCase{20, "3101ERROR - Unprintable"},  // first gap in the table
                      MessageCase{21, "3101ERROR - Unprintable"}, MessageCase{28, "3101ERROR - Unprintable"},
                      MessageCase{31, "3101ERROR - Unprintable"},  // 31 to 49
                      MessageCase{49, "3101ERROR - Unprintable"}, MessageCase{56, "3101ERROR - Unprintable"},
                      MessageCase{59, "3101ERROR - Unprintable"}, MessageCase{60, "3101ERROR - Unprintable"},
                      MessageCase{65, "3101ERROR - Unprintable"},
                      MessageCase{77, "3101ERROR - Unprintable"},   // just past the last entry
                      MessageCase{255, "3101ERROR - Unprintable"},  // the largest number
                      MessageCase{0, "3101ERROR - Unprintable"}),   // not an error number at all
    [](const auto& info) { return "Error" + std::to_string(info.param.number); });

// Three forms of one message are in use: the table gives "3101ERROR - File Not Found", the trap
// shows "ERROR - File Not Found", and error_condition gives "File Not Found". Number 62 shows that
// the fallback text is cut the same way.
TEST(ErrorConditionTest, IsTheMessageWithoutTagAndPrefix) {
  EXPECT_EQ(error_condition(53), "File Not Found");
  EXPECT_EQ(error_condition(62), "Unprintable");
}

// --- The trap ---------------------------------------------------------------

class ErrorTrapTest : public testing::ConsoleFixture {
 protected:
  // The base fixture's console and the trap member both exist before this body runs. Tests of a
  // trap that is not in force build a second ErrorTrap on the same console instead of using this
  // one.
  ErrorTrapTest() { trap.put_in_force(); }

  // A step that raises number on its first failures calls, then succeeds.
  std::function<void()> failing_step(int number, int failures, int& calls) {
    // The number and limit are copied, but calls is held by reference, so the caller's counter
    // must outlive the returned function. The count goes up before the throw and so includes
    // failed attempts: with failures = 1, call 1 throws and call 2 returns, leaving calls at 2.
    return [number, failures, &calls] {
      ++calls;
      if (calls <= failures) throw RaisedError(number);
    };
  }
  void snapshot_before_last_key(CellGrid& cells) {
    // The hook belongs to the key queued last at the time of this call, so the key must be typed
    // first and later keys do not move the hook. The grid is copied when the hook fires, not here,
    // so cells must still be alive then.
    terminal.before_last_key([this, &cells] { cells = console.cells(); });
  }
  void expect_row_23_blank() {
    EXPECT_EQ(row_text(console, 23), std::string(80, ' '));
    // Checks column 80 too, which the 79-column message band does not reach, and the colour as
    // well as the text: blanks left on the message's blue would pass the text check alone.
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(colour_at(console, 23, column), "0/0") << column;
  }

  // Initialised from the base class's console, which is constructed earlier and destroyed later
  // than this member.
  ErrorTrap trap{console};
};

TEST_F(ErrorTrapTest, ShowsTheMessageOnRow23AndTheQuestionOnRow24) {
  CellGrid during{};
  terminal.type("r");
  snapshot_before_last_key(during);
  int calls = 0;
  // One failure and one queued "r": the first call raises 53, the key is read, and the second call
  // succeeds, so run_step returns normally.
  trap.run_step(failing_step(53, 1, calls));

  EXPECT_EQ(row_of(during, 23).substr(0, 79), centred_band("ERROR - File Not Found"));
  EXPECT_EQ(row_of(during, 24).substr(0, 79), centred_band("[R]etry or [A]bort"));
  for (int column = 1; column <= 79; ++column) {
    // The expected cell borrows the character found on the screen, so this loop compares just the
    // attributes; the text was compared above. Row 23 is 15 on 1 with the flag set, row 24 is 14
    // on 4 with it clear. The loop stops at 79 because the band is that wide.
    EXPECT_EQ(during[22][column - 1], (Cell{during[22][column - 1].ch, 15, true, 1})) << column;
    EXPECT_EQ(during[23][column - 1], (Cell{during[23][column - 1].ch, 14, false, 4})) << column;
  }
}

TEST_F(ErrorTrapTest, NumberWithoutAnEntryShowsUnprintable) {
  CellGrid during{};
  terminal.type("a");
  snapshot_before_last_key(during);
  // Calls handle directly, with no step to run again; answering A makes it leave by exception
  // after the snapshot was taken.
  EXPECT_THROW(trap.handle(62), CommandAbandoned);
  EXPECT_EQ(row_of(during, 23).substr(0, 79), centred_band("ERROR - Unprintable"));
}

TEST_F(ErrorTrapTest, EntryLeavesTheRestOfTheScreenAsTheStepLeftIt) {
  for (int row = 1; row <= 22; ++row) {
    console.move_cursor(row, 1);
    console.write_text("command screen " + std::to_string(row));
  }
  // Taken after the rows are filled and before the error, so a difference in rows 1 to 22 can come
  // only from the trap.
  const CellGrid before = console.cells();
  CellGrid during{};
  terminal.type("a");
  snapshot_before_last_key(during);
  EXPECT_THROW(trap.handle(61), CommandAbandoned);
  for (int row = 1; row <= 22; ++row) EXPECT_EQ(during[row - 1], before[row - 1]) << row;
  // Index 21 is row 22, the row just above the message, looked at once more after the abort has
  // cleaned up.
  EXPECT_EQ(console.cells()[21], before[21]);
}

TEST_F(ErrorTrapTest, OtherKeysRewriteTheQuestionAndChangeNothingElse) {
  CellGrid at_entry{};
  CellGrid after_other_keys{};
  terminal.press(Key::scan(scan_code::kF1));
  // Fires before F1 is delivered, when the question has been written once and no key has been
  // dropped yet.
  snapshot_before_last_key(at_entry);
  // Something scribbles over the question while the trap waits: the next
  // dropped key brings the question back.
  terminal.type("x");
  // Runs after F1 was dropped and before "x" arrives, so the rewriting that follows "x" has to
  // remove the scribble; otherwise the final comparison of the whole grid fails.
  terminal.before_last_key([&] {
    console.move_cursor(24, 30);
    console.write_text("XXXXXXXX");
  });
  // 82 is also the character code of R, so a trap that looked at the code without telling scan
  // codes from characters would take Insert for a retry.
  terminal.press(Key::scan(scan_code::kInsert));  // scan code 82, not an R
  terminal.type("y\r ");
  terminal.type("a");
  snapshot_before_last_key(after_other_keys);
  EXPECT_THROW(trap.handle(53), CommandAbandoned);
  EXPECT_EQ(after_other_keys, at_entry);
}

TEST_F(ErrorTrapTest, OtherKeysLeaveCursorAndColourAsTheQuestionLeftThem) {
  int row = 0, column = 0, foreground = 0, background = 0;
  terminal.type("zr");
  // Attached to "r", the later of the two keys, so the values are read after "z" was dropped and
  // the question written again.
  terminal.before_last_key([&] {
    row = console.cursor_row();
    column = console.cursor_column();
    foreground = console.foreground();
    background = console.background();
  });
  int calls = 0;
  trap.run_step(failing_step(53, 1, calls));
  EXPECT_EQ(row, 24);
  // The band fills columns 1 to 79, which leaves the cursor in column 80.
  EXPECT_EQ(column, 80);
  EXPECT_EQ(foreground, 14);
  EXPECT_EQ(background, 4);
}

TEST_F(ErrorTrapTest, RetryRunsOnlyTheFailedStepAgain) {
  int before_calls = 0, failed_calls = 0, after_calls = 0;
  terminal.type("r");
  trap.run_step([&] { ++before_calls; });
  trap.run_step(failing_step(27, 1, failed_calls));
  trap.run_step([&] { ++after_calls; });
  EXPECT_EQ(before_calls, 1);
  // One failed call and one repeat; the neighbouring steps stay at 1 because each run_step call
  // repeats just the step it was given.
  EXPECT_EQ(failed_calls, 2);
  EXPECT_EQ(after_calls, 1);
  EXPECT_FALSE(trap.handling());
}

TEST_F(ErrorTrapTest, RetryBlanksRow23AndLeavesTheQuestionOnRow24) {
  terminal.type("R");
  int calls = 0;
  trap.run_step(failing_step(53, 1, calls));
  expect_row_23_blank();
  EXPECT_EQ(row_text(console, 24).substr(0, 79), centred_band("[R]etry or [A]bort"));
  // The failing step writes nothing, so the cursor and colours read here are what the trap left
  // behind. With 0 on 0 in force, a step that writes text has to set its own colour first or the
  // text cannot be seen.
  EXPECT_EQ(console.cursor_row(), 24);
  EXPECT_EQ(console.cursor_column(), 1);
  EXPECT_EQ(console.foreground(), 0);
  EXPECT_EQ(console.background(), 0);
}

TEST_F(ErrorTrapTest, RetryWhileTheCausePersistsAsksAgainEachTime) {
  std::vector<std::string> messages;
  for (int i = 0; i < 3; ++i) {
    terminal.type(i < 2 ? "r" : "R");
    // Queued inside the loop so that each of the three answers gets its own hook, and each message
    // is read before its key is taken.
    terminal.before_last_key([&] { messages.push_back(row_trimmed(console, 23)); });
  }
  int calls = 0;
  trap.run_step(failing_step(27, 3, calls));
  // Three failures each consume one answer and the fourth call succeeds, so 3 keys go with 4
  // calls.
  EXPECT_EQ(calls, 4);
  ASSERT_EQ(messages.size(), 3u);
  for (const std::string& message : messages) EXPECT_EQ(message, trimmed(centred_band("ERROR - Out of Paper")));
  expect_row_23_blank();
}

TEST_F(ErrorTrapTest, AbortAbandonsTheCommandWithRow23Blank) {
  terminal.type("A");
  int calls = 0;
  // The step would fail five times if it were called again, yet the count stays at 1: an abort
  // does not give it another try.
  EXPECT_THROW(trap.run_step(failing_step(53, 5, calls)), CommandAbandoned);
  EXPECT_EQ(calls, 1);
  expect_row_23_blank();
  EXPECT_FALSE(trap.handling());
}

TEST_F(ErrorTrapTest, LowerCaseAbortAbandonsToo) {
  terminal.type("a");
  EXPECT_THROW(trap.handle(57), CommandAbandoned);
  EXPECT_FALSE(trap.handling());
}

TEST_F(ErrorTrapTest, TrapTakesTheNextErrorAfterAnAnswer) {
  // Both answers are queued at once: "r" settles error 53 in the first step and "a" settles 61 in
  // the second. The second error is asked about normally, which shows that the first answer ended
  // the handling state.
  terminal.type("ra");
  int first = 0, second = 0;
  trap.run_step(failing_step(53, 1, first));
  EXPECT_THROW(trap.run_step(failing_step(61, 1, second)), CommandAbandoned);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
}

// --- Errors the trap cannot take --------------------------------------------

TEST_F(ErrorTrapTest, ErrorWhileTheTrapWaitsEndsTheRunWithTheReport) {
  // The trap's own screen or keyboard fails while it asks.
  terminal.type("r");
  // Throwing from the key hook puts error 53 inside the trap's own wait for an answer, while 61 is
  // still being handled. The report names 53, the later error, and the first step is not run
  // again.
  terminal.before_last_key([] { throw RaisedError(53); });
  int calls = 0;
  EXPECT_EQ(exit_status_of([&] { trap.run_step(failing_step(61, 1, calls)); }), exit_status::kUnhandledError);
  EXPECT_EQ(calls, 1);
  // The question stood in column 80 of row 24, so the new row scrolls.
  EXPECT_EQ(row_trimmed(console, 24), "Error 53");
  // The whole new row is light grey on black, not the question's red.
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(colour_at(console, 24, column), "7/0") << column;
  EXPECT_EQ(console.foreground(), 7);
  EXPECT_EQ(console.background(), 0);
}

TEST_F(ErrorTrapTest, StepFailingWhileTheTrapHandlesEndsTheRun) {
  terminal.type("r");
  int inner_calls = 0;
  // The hook enters run_step on the same trap while its outer call is still waiting, so the inner
  // error finds the trap busy and ends the run instead of asking a second question.
  terminal.before_last_key([&] { trap.run_step(failing_step(53, 1, inner_calls)); });
  int calls = 0;
  EXPECT_EQ(exit_status_of([&] { trap.run_step(failing_step(61, 1, calls)); }), exit_status::kUnhandledError);
  EXPECT_EQ(inner_calls, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(row_trimmed(console, 24), "Error 53");
}

TEST_F(ErrorTrapTest, ReportStandsOnANewRow) {
  ErrorTrap not_in_force{console};
  console.move_cursor(5, 1);
  console.write_text("Bad command");
  // Being in force is a state of each trap object: the fixture's own trap is in force on this same
  // console, yet this one reports and ends the run. The cursor stands after "Bad command" on row
  // 5, so the report goes to row 6.
  EXPECT_EQ(exit_status_of([&] { not_in_force.handle(5); }), exit_status::kUnhandledError);
  EXPECT_EQ(row_trimmed(console, 5), "Bad command");
  EXPECT_EQ(row_trimmed(console, 6), "Error 5");
  EXPECT_EQ(colour_at(console, 6, 1), "7/0");
}

TEST_F(ErrorTrapTest, ErrorBeforeTheTrapIsInForceEndsTheRunWithoutAsking) {
  ErrorTrap not_in_force{console};
  int calls = 0;
  EXPECT_EQ(exit_status_of([&] { not_in_force.run_step(failing_step(53, 1, calls)); }),
            exit_status::kUnhandledError);
  EXPECT_EQ(calls, 1);
  // Nothing was written beforehand, and the report still starts a new row, hence row 2.
  EXPECT_EQ(row_trimmed(console, 2), "Error 53");
  EXPECT_EQ(row_trimmed(console, 23), "");
  EXPECT_EQ(row_trimmed(console, 24), "");
  EXPECT_EQ(terminal.presents(), 0);  // no question was asked
}

TEST_F(ErrorTrapTest, BreakWhileTheTrapAsksEndsTheRunAtItsNextWrite) {
  terminal.type("r");
  // The hook just marks the break and returns, so the "r" is still delivered. The run ends when
  // the trap next writes, before the step is repeated, which is why calls stays at 1 and the
  // status is kBreak.
  terminal.before_last_key([&] { signals.mark_break(); });
  int calls = 0;
  EXPECT_EQ(exit_status_of([&] { trap.run_step(failing_step(53, 1, calls)); }), exit_status::kBreak);
  EXPECT_EQ(calls, 1);
  // Row 23 was not blanked: the blanking is the first text after the key.
  EXPECT_NE(row_trimmed(console, 23), "");
}

}  // namespace
}  // namespace dg
