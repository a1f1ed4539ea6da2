#include "shell/screens.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fakes/console_fixture.h"
#include "tests/fakes/screen_text.h"
#include "tests/fakes/scripted_terminal.h"

namespace dg {
namespace {

using testing::centred_row;
using testing::colour_at;
using testing::row_text;
using testing::row_trimmed;

class ScreensTest : public testing::ConsoleFixture {
 protected:
  // Fills the screen with something each screen must clear away.
  void scribble_everywhere() {
    console.set_colour(12, 2);
    for (int row = 1; row <= 25; ++row) {
      console.move_cursor(row, 1);
      console.write_text(std::string(row == 24 ? 79 : 80, '%'));
    }
  }
  // Every cell of columns from to to of the row is in colour.
  void expect_colour(int row, int from, int to, const std::string& colour) {
    for (int column = from; column <= to; ++column) {
      EXPECT_EQ(colour_at(console, row, column), colour) << "row " << row << ", column " << column;
    }
  }
  // The text stands at column from onwards, every character in colour.
  void expect_text_at(int row, int from, std::string_view text, const std::string& colour) {
    EXPECT_EQ(row_text(console, row).substr(from - 1, text.size()), text) << "row " << row;
    expect_colour(row, from, from + static_cast<int>(text.size()) - 1, colour);
  }
  // A centred band of the text in colour across columns 1 to 79.
  void expect_band(int row, std::string_view body, const std::string& colour) {
    EXPECT_EQ(row_text(console, row), centred_row(body)) << "row " << row;
    expect_colour(row, 1, 79, colour);
  }
  // A centred band whose wording is ours to choose: one short line.
  void expect_some_band(int row, const std::string& colour) {
    std::string body = row_trimmed(console, row);
    body.erase(0, body.find_first_not_of(' '));
    EXPECT_FALSE(body.empty()) << "row " << row;
    EXPECT_LT(body.size(), 60u) << "row " << row;
    expect_band(row, body, colour);
  }
  void expect_blank(int row) { EXPECT_EQ(row_trimmed(console, row), "") << "row " << row; }
};

// --- The main screen --------------------------------------------------------

TEST_F(ScreensTest, MainScreenAsDrawnAtTheTopOfTheLoop) {
  scribble_everywhere();
  console.set_colour(15, 0);
  console.clear_screen();
  draw_main_screen(console);

  expect_band(1, "DIALGUARD v.01", "14/1");
  expect_band(2, "", "0/0");
  expect_some_band(3, "15/0");
  expect_band(24, ".Add   .Check   .Init   .Find   .View   .Quit   .Help", "14/4");
  EXPECT_EQ(row_trimmed(console, 7), "[DIALGUARD]>");
  expect_text_at(7, 1, "[DIALGUARD]> ", "3/0");
  for (int row : {4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25}) expect_blank(row);
  // Column 80 keeps the clear screen's colour; nothing else was drawn.
  EXPECT_EQ(colour_at(console, 1, 80), "15/0");
  EXPECT_EQ(colour_at(console, 24, 80), "15/0");
  expect_colour(7, 14, 80, "15/0");
  // The command is typed directly after the prompt, echoed in cyan.
  expect_cursor(7, 14);
  EXPECT_EQ(console.foreground(), 3);
  EXPECT_EQ(console.background(), 0);
}

// --- The help screen --------------------------------------------------------

class HelpScreenTest : public ScreensTest {
 protected:
  // Shows the help screen and keeps it as it stood during the key wait.
  void show_help_and_keep_it() {
    scribble_everywhere();
    terminal.type("q");  // a command letter: it only leaves the screen
    terminal.before_last_key([this] { during_wait = console.cells(); });
    show_help(console);
    EXPECT_EQ(terminal.keys_left(), 0u);
    EXPECT_EQ(console.cells(), during_wait);  // the key changes nothing
  }
  CellGrid during_wait{};
};

TEST_F(HelpScreenTest, TitleAndCommandLines) {
  show_help_and_keep_it();
  expect_band(1, "DIALGUARD v.01 - Help Information", "15/5");
  struct CommandLine {
    int row;
    const char* label;
    const char* description;
  };
  const CommandLine lines[] = {
      {7, ".Add   (.a) - ", "Add a phone number to the list."},
      {8, ".Check (.c) - ", "Check a phone number against the list."},
      {9, ".Find  (.f) - ", "Check to see if a number is in the list."},
      {10, ".Quit  (.q) - ", "Exit DIALGUARD."},
      {11, ".Help  (?)  - ", "This screen."},
      {12, ".Init  (.i) - ", "Perform sysop initialization."},
  };
  for (const CommandLine& line : lines) {
    expect_text_at(line.row, 1, line.label, "15/0");
    expect_text_at(line.row, 15, line.description, "7/0");
    EXPECT_EQ(row_trimmed(console, line.row), std::string(line.label) + line.description);
  }
}

TEST_F(HelpScreenTest, DocumentationNotice) {
  show_help_and_keep_it();
  expect_text_at(15, 1, "If ", "8/0");
  expect_text_at(15, 4, "DGUARD.DOC ", "15/0");
  expect_text_at(15, 15, "was not present in the DIALGUARD package you recieved,", "8/0");
  EXPECT_EQ(row_trimmed(console, 15), "If DGUARD.DOC was not present in the DIALGUARD package you recieved,");

  // Row 16 is ours to word: it names the board and stands in dark grey.
  const std::string row_16 = row_trimmed(console, 16);
  EXPECT_NE(row_16.find("Velmire BBS"), std::string::npos) << row_16;
  expect_colour(16, 1, static_cast<int>(row_16.size()), "8/0");

  expect_text_at(17, 1, "to download the program documentation from the Velmire at that time,", "8/0");
  expect_text_at(18, 1, "free of charge.", "8/0");
  EXPECT_EQ(row_trimmed(console, 18), "free of charge.");

  expect_text_at(20, 1, "DGUARD.DOC ", "11/0");
  expect_text_at(20, 12, "is designed to be read using Corvane Software's program", "1/0");
  const std::string row_20 = row_trimmed(console, 20);
  ASSERT_GT(row_20.size(), 67u);
  EXPECT_EQ(row_20[66], ' ');  // a blank, then the viewer's name
  expect_colour(20, 67, static_cast<int>(row_20.size()), "15/0");
}

TEST_F(HelpScreenTest, AnyKeyPromptAndBlankRows) {
  show_help_and_keep_it();
  expect_band(24, "Press any key to continue", "14/4");
  for (int row : {2, 3, 4, 5, 6, 13, 14, 19, 21, 22, 23, 25}) expect_blank(row);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(row_text(console, row).find(".View"), std::string::npos) << "row " << row;
    EXPECT_EQ(row_text(console, row).find('%'), std::string::npos) << "row " << row;
  }
}

// --- The goodbye screen -----------------------------------------------------

TEST_F(ScreensTest, GoodbyeScreenStaysWithRow24ErasedAndLightGreyInForce) {
  scribble_everywhere();
  CellGrid during_wait{};
  terminal.press(Key::scan(scan_code::kF1));
  terminal.before_last_key([&] { during_wait = console.cells(); });
  show_goodbye(console);

  expect_band(8, "Thank you for using DIALGUARD v.01", "14/5");
  expect_band(12, "This and other great shareware programs written by", "11/0");
  expect_band(14, "Corvane Software", "12/0");
  expect_band(16, "for", "8/0");
  expect_band(17, "The Velmire BBS", "15/0");
  expect_some_band(18, "7/0");  // the board's telephone number
  for (int row : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13, 15, 19, 20, 21, 22, 23, 25}) expect_blank(row);
  // Row 24 showed the any-key prompt during the wait, and is black now.
  std::string prompt_row;
  for (const Cell& cell : during_wait[23]) prompt_row.push_back(static_cast<char>(cell.ch));
  EXPECT_EQ(prompt_row, centred_row("Press any key to continue"));
  EXPECT_EQ(row_text(console, 24), std::string(80, ' '));
  expect_colour(24, 1, 79, "0/0");
  expect_cursor(24, 80);
  EXPECT_EQ(console.foreground(), 7);
  EXPECT_EQ(console.background(), 0);
}

}  // namespace
}  // namespace dg
