/*
 * Runs the program's command loop on scripted keys, with fakes for the disk, the interpreter and
 * the stop signals, and checks the screen and the way the run ends. A test scripts its keys, may
 * hook the moment before a key to copy the screen or change some state, then calls run() and
 * inspects the fixture's objects. A loop that prompts again does not end by itself, so the script
 * running dry is what shows it waiting; a real end arrives as ProgramExit with a status.
 */
#include "shell/command_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/printer_line.h"
#include "platform/program_exit.h"
#include "shell/screens.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/recording_interpreter.h"
#include "tests/fakes/screen_text.h"
#include "tests/fakes/scripted_terminal.h"
#include "tests/fakes/test_names.h"
#include "tests/fakes/unused_devices.h"

namespace dg {
namespace {

using testing::colour_at;
using testing::row_text;
using testing::row_trimmed;

// The main screen as the top of the loop draws it, waiting at the prompt.
CellGrid fresh_main_screen() {
  // Drawn with a terminal and console of its own, so nothing a test did to the fixture's console
  // can leak into the expected cells. The colour and the clear come first because the grid holds
  // colours as well as characters.
  testing::ScriptedTerminal terminal;
  testing::FakeStopSignals signals;
  Console console{terminal, signals};
  console.set_colour(15, 0);
  console.clear_screen();
  draw_main_screen(console);
  return console.cells();
}

class CommandLoopTest : public ::testing::Test {
 protected:
  struct Outcome {
    bool ended;  // false: the run waits for a key the script does not have
    // Means something only when ended is true; a waiting run carries 0 here.
    int status;
  };

  // Starts the program and runs it until it ends or runs out of keys.
  Outcome run() {
    // Both ways out are exceptions, so the fixture's console, list and trap keep the state the run
    // left them in and can be examined afterwards.
    try {
      run_dialguard(context);
    } catch (const ProgramExit& exit) {
      return {true, exit.status()};
    } catch (const testing::KeysExhausted&) {
      return {false, 0};
    }
  }
  // The run is waiting at an empty prompt of a freshly drawn main screen.
  void expect_waiting_at_a_fresh_prompt(const Outcome& outcome) {
    EXPECT_FALSE(outcome.ended) << "status " << outcome.status;
    EXPECT_EQ(console.cells(), fresh_main_screen()) << testing::screen_dump(console);
    // The prompt "[DIALGUARD]> " fills columns 1 to 13 of row 7, so an empty prompt has its cursor
    // at column 14. An echoed character would move it and also spoil the comparison of the cells.
    EXPECT_EQ(console.cursor_row(), 7);
    EXPECT_EQ(console.cursor_column(), 14);
    EXPECT_EQ(terminal.keys_left(), 0u);
  }
  // The copy is taken while the run is still going, since the key that follows may clear the
  // screen. The grid is held by reference and must outlive run().
  void snapshot_before_last_key(CellGrid& cells) {
    terminal.before_last_key([this, &cells] { cells = console.cells(); });
  }
  // Rows count from 1, the grid's index from 0. On a blank row find_last_not_of gives npos, and
  // npos + 1 wraps to 0, so the whole text is erased and "" comes back.
  static std::string row_of(const CellGrid& cells, int row) {
    std::string text;
    for (const Cell& cell : cells[row - 1]) text.push_back(static_cast<char>(cell.ch));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  // The order matters: members are constructed from top to bottom, and the console, trap, list,
  // printer and context are each built from members declared above them.
  testing::ScriptedTerminal terminal;
  testing::FakeStopSignals signals;
  Console console{terminal, signals};
  ErrorTrap trap{console};
  testing::MemoryFileSystem files;
  PhoneList list{files};
  testing::RecordingInterpreter interpreter;
  testing::UnusedPrinter printer_device{"the command loop"};  // no test here prints
  PrinterLine printer{printer_device, console};
  CommandContext context{console, trap, list, interpreter, printer};
};

// --- Start-up ---------------------------------------------------------------

TEST_F(CommandLoopTest, StartUpHandsBreakOffOverBeforeAnythingIsDrawn) {
  // Each starts at a value the checks below reject, so the test also fails if the interpreter is
  // never called.
  bool trap_in_force_then = true;
  int presents_then = -1;
  std::string row_1_then = "?";
  interpreter.on_run([&](const std::string&) {
    trap_in_force_then = trap.in_force();
    presents_then = terminal.presents();
    row_1_then = row_trimmed(console, 1);
  });
  const Outcome outcome = run();
  EXPECT_EQ(interpreter.lines(), std::vector<std::string>{"break off"});
  EXPECT_FALSE(trap_in_force_then);
  EXPECT_EQ(presents_then, 0);
  EXPECT_EQ(row_1_then, "");
  // The trap was off during "break off" and is on by the time the prompt waits: an error from that
  // first command is not trapped, later ones can be.
  EXPECT_TRUE(trap.in_force());
  expect_waiting_at_a_fresh_prompt(outcome);
}

class StartUpFailureTest : public CommandLoopTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartUpFailureTest, EndsTheRunWithTheOneLineReportAndDrawsNothing) {
  // The failure strikes at "break off", before the trap is in force, so it ends the run instead of
  // returning to the prompt.
  interpreter.fail_with(GetParam());
  const Outcome outcome = run();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, exit_status::kUnhandledError);
  // On a new row below where the cursor stood, in light grey on black.
  EXPECT_EQ(row_trimmed(console, 1), "");
  EXPECT_EQ(row_trimmed(console, 2), "Error " + std::to_string(GetParam()));
  EXPECT_EQ(colour_at(console, 2, 1), "7/0");
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(row_trimmed(console, row), "") << row;
  // The report is in the console's cells, yet the terminal was never asked to present them.
  EXPECT_EQ(terminal.presents(), 0);
}

INSTANTIATE_TEST_SUITE_P(Numbers, StartUpFailureTest,
                         ::testing::Values(5,    // no interpreter named
                                           7,    // memory short
                                           53),  // the interpreter's file missing
                         [](const auto& info) { return "Error" + std::to_string(info.param); });

// --- The prompt -------------------------------------------------------------

TEST_F(CommandLoopTest, EnterAloneRedrawsTheMainScreen) {
  terminal.enter();
  expect_waiting_at_a_fresh_prompt(run());
}

TEST_F(CommandLoopTest, CommandIsEchoedInCyanAfterThePrompt) {
  CellGrid typed{};
  terminal.type(".x");
  terminal.enter();
  snapshot_before_last_key(typed);
  run();
  EXPECT_EQ(row_of(typed, 7), "[DIALGUARD]> .x");
  // Index [6][13] is row 7, column 14, the first cell after the prompt. The cell's values are
  // character, foreground 3 (cyan), no blink, background 0.
  EXPECT_EQ(typed[6][13], (Cell{'.', 3, false, 0}));
  EXPECT_EQ(typed[6][14], (Cell{'x', 3, false, 0}));
}

class NoCommandTest : public CommandLoopTest, public ::testing::WithParamInterface<const char*> {};

// The text typed must leave no trace: the screen has to equal one drawn from nothing, with the
// cursor back at column 14.
TEST_P(NoCommandTest, RedrawsTheMainScreenAndPromptsAgain) {
  terminal.type(GetParam());
  terminal.enter();
  expect_waiting_at_a_fresh_prompt(run());
}

INSTANTIATE_TEST_SUITE_P(Texts, NoCommandTest,
                         ::testing::Values(".QuIt",  // mixed case
                                           "q",      // without its point
                                           " .q",    // a blank before
                                           ".q ",    // a blank after
                                           "hello"),
                         [](const auto& info) { return testing::name_from_typed(info.param); });

// The 13 characters of the prompt leave 67 columns on row 7, so characters 1 to 67 stand there and
// the other 33 go on row 8. The text starts with ".q", which shows that a command is compared
// whole and not by its beginning.
TEST_F(CommandLoopTest, CommandOf100CharactersWrapsOntoRow8AndIsNotRecognised) {
  const std::string command = ".q" + std::string(98, 'x');
  CellGrid typed{};
  terminal.type(command);
  terminal.enter();
  snapshot_before_last_key(typed);
  const Outcome outcome = run();
  EXPECT_EQ(row_of(typed, 7), "[DIALGUARD]> " + command.substr(0, 67));
  EXPECT_EQ(row_of(typed, 8), command.substr(67));
  expect_waiting_at_a_fresh_prompt(outcome);
}

TEST_F(CommandLoopTest, TopOfTheLoopClosesAListLeftOpen) {
  files.set_file("DGLIST.DAT", "5550104477\r\nJane Doe\r\nJD\r\n");
  terminal.enter();
  // Opens the list while the loop is waiting for Enter, so only the loop's next pass can be what
  // closes it.
  terminal.before_last_key([&] { list.open_list_for_reading(); });
  const Outcome outcome = run();
  EXPECT_FALSE(list.is_open());
  expect_waiting_at_a_fresh_prompt(outcome);
}

TEST_F(CommandLoopTest, BreakAtThePromptEndsTheRunJustAfterTheNextClear) {
  terminal.type("hello");
  terminal.enter();
  terminal.before_last_key([&] { signals.mark_break(); });
  terminal.type("typed ahead");
  const Outcome outcome = run();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, exit_status::kBreak);
  // A dump of 24 line ends and nothing else is 25 blank rows: the clear to 15/0 took place, but
  // the main screen was not drawn after it.
  EXPECT_EQ(testing::screen_dump(console), std::string(24, '\n'));
  EXPECT_EQ(colour_at(console, 1, 1), "15/0");
  // None of the keys typed ahead is left over when the run ends.
  EXPECT_EQ(terminal.keys_left(), 0u);
}

// --- Help -------------------------------------------------------------------

class HelpCommandTest : public CommandLoopTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HelpCommandTest, ShowsHelpAndAnyKeyReturnsToAFreshMainScreen) {
  CellGrid help{};
  terminal.type(GetParam());
  terminal.enter();
  // Were the key to reach the prompt as well, "q" would be echoed there and the check for a fresh
  // prompt would fail.
  terminal.type("q");  // a command letter, taken only as the any key
  snapshot_before_last_key(help);
  const Outcome outcome = run();
  EXPECT_EQ(row_of(help, 1), std::string(23, ' ') + "DIALGUARD v.01 - Help Information");
  EXPECT_EQ(row_of(help, 7), ".Add   (.a) - Add a phone number to the list.");
  expect_waiting_at_a_fresh_prompt(outcome);
}

INSTANTIATE_TEST_SUITE_P(Spellings, HelpCommandTest, ::testing::Values("?", ".h", ".H", ".Help", ".help", ".HELP"),
                         [](const auto& info) { return testing::name_from_typed(info.param); });

// --- Quit -------------------------------------------------------------------

class QuitCommandTest : public CommandLoopTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitCommandTest, ShowsTheGoodbyeScreenAndEndsTheRun) {
  terminal.type(GetParam());
  terminal.enter();
  // A key without a character will do to leave the goodbye screen. That no key is left shows the
  // run waited for it before ending.
  terminal.press(Key::scan(scan_code::kF1));
  const Outcome outcome = run();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, exit_status::kQuit);
  EXPECT_EQ(terminal.keys_left(), 0u);
  EXPECT_EQ(row_trimmed(console, 8), std::string(22, ' ') + "Thank you for using DIALGUARD v.01");
  EXPECT_EQ(row_trimmed(console, 17), std::string(32, ' ') + "The Velmire BBS");
  EXPECT_EQ(row_trimmed(console, 7), "");  // the prompt was cleared away
  EXPECT_EQ(row_text(console, 24), std::string(80, ' '));
  // Row 24 is blank in black on black, while the console's current colour, checked below, is back
  // to 7 on 0.
  EXPECT_EQ(colour_at(console, 24, 1), "0/0");
  EXPECT_EQ(console.cursor_row(), 24);
  EXPECT_EQ(console.cursor_column(), 80);
  EXPECT_EQ(console.foreground(), 7);
  EXPECT_EQ(console.background(), 0);
}

INSTANTIATE_TEST_SUITE_P(Spellings, QuitCommandTest, ::testing::Values(".Quit", ".quit", ".QUIT", ".q", ".Q"),
                         [](const auto& info) { return testing::name_from_typed(info.param); });

}  // namespace
}  // namespace dg
