/*
 * Drives a console over a scripted terminal and checks its screen of 25 rows by 80 columns: where
 * text lands, when rows scroll, which colours cells take, and when a break or a termination ends
 * the run. Each test gets a new terminal, signal source and console, with the cursor at row 1,
 * column 1 and the colour at 7/0. Cursor and colour are state that console calls share and carry
 * over, so a test sets both before the write it examines. Text needed as preparation is written
 * before a break is marked, because the next text would end the run.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/program_exit.h"
#include "platform/raised_error.h"
#include "tests/fakes/console_fixture.h"
#include "tests/fakes/outcomes.h"
#include "tests/fakes/screen_text.h"
#include "tests/fakes/scripted_terminal.h"
#include "tests/fakes/test_names.h"

namespace dg {
namespace {

using testing::centred_row;
using testing::colour_at;
using testing::error_of;
using testing::exit_status_of;
using testing::row_text;
using testing::row_trimmed;

// Supplies labelled rows to the scrolling, clearing and break tests, where a row that moved is
// recognised by its number: "row 7" found on row 6 means one scroll.
class ConsoleTest : public testing::ConsoleFixture {
 protected:
  // Puts a recognisable text on every row 1 to 25.
  void label_every_row() {
    // The cursor is placed anew for each row, since row 25 cannot be reached by new lines: those
    // scroll at row 24. The longest label ends in column 6, so no label wraps and nothing scrolls
    // while the screen is filled.
    for (int row = 1; row <= 25; ++row) {
      console.move_cursor(row, 1);
      console.write_text("row " + std::to_string(row));
    }
  }
};

// --- The writing rule -------------------------------------------------------

struct WritingCase {
  // Becomes the last part of the generated test name, so it must be unique within the suite and
  // made of letters and digits.
  const char* name;
  int column;                   // where the cursor stands on row 5
  std::size_t length;           // of the text written
  int first_row, first_column;  // where its first character lands
  int end_row, end_column;      // the cursor afterwards
};

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class WritingRuleTest : public ConsoleTest, public ::testing::WithParamInterface<WritingCase> {};

// Writes one text from row 5 and compares the landing place, the final cursor and what is left on
// row 5 with the case.
TEST_P(WritingRuleTest, PlacesTextAndCursor) {
  const WritingCase& c = GetParam();
  std::string text;
  // Cycling letters make a shifted or dropped character visible, which a run of one letter would
  // hide. A text of 81 ends in 'c', because 80 % 26 is 2.
  for (std::size_t i = 0; i < c.length; ++i) text.push_back(static_cast<char>('a' + i % 26));
  console.move_cursor(5, c.column);
  console.write_text(text);

  expect_cursor(c.end_row, c.end_column);
  // The text reads back from its first cell onwards, across row ends.
  std::string written;
  // Joining the rows turns the row end into an ordinary position in one string. For
  // LongerThanARow, rows 6 and 7 give 160 characters and the 81 written are read from offset 0;
  // for EndsInColumn80 the three are read from offset 77.
  for (int row = c.first_row; row <= 7; ++row) written += row_text(console, row);
  EXPECT_EQ(written.substr(c.first_column - 1, c.length), text);
  // A text that does not fit moves as a whole, so no part of it may stay behind on row 5.
  if (c.first_row != 5) {
    EXPECT_EQ(row_trimmed(console, 5), "") << "row 5 was written although the text moved";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WritingRuleTest,
                         ::testing::Values(
                             // Fits on the row: written in place, cursor just past it.
                             WritingCase{"Fits", 10, 5, 5, 10, 5, 15},
                             // Ends exactly in column 80: not moved, cursor to column 1 below.
                             WritingCase{"EndsInColumn80", 78, 3, 5, 78, 6, 1},
                             // One character in column 80 itself is not moved either.
                             WritingCase{"OneCharacterInColumn80", 80, 1, 5, 80, 6, 1},
                             // Would pass column 80: starts in column 1 of the next row.
                             WritingCase{"PassesColumn80", 79, 3, 6, 1, 6, 4},
                             WritingCase{"TwoCharactersFromColumn80", 80, 2, 6, 1, 6, 3},
                             // A whole row from column 1 ends in column 1 below.
                             WritingCase{"WholeRow", 1, 80, 5, 1, 6, 1},
                             // Longer than a row: moved first, then runs on over the row end.
                             WritingCase{"LongerThanARow", 1, 81, 6, 1, 7, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, EmptyTextWritesNothingAndLeavesTheCursor) {
  // Column 80 is the telling place: any advance of the cursor, even without a character, would
  // carry it to row 6.
  console.move_cursor(5, 80);
  console.write_text("");
  expect_cursor(5, 80);
  EXPECT_EQ(testing::screen_dump(console), std::string(24, '\n'));
}

TEST_F(ConsoleTest, EveryCharacterTakesTheCurrentColourBlanksIncluded) {
  console.set_colour(14, 1);
  console.move_cursor(3, 1);
  console.write_text("a b");
  EXPECT_EQ(colour_at(console, 3, 1), "14/1");
  EXPECT_EQ(colour_at(console, 3, 2), "14/1");
  EXPECT_EQ(colour_at(console, 3, 3), "14/1");
  // Column 4 is where the cursor stands after three characters; its cell still has the starting
  // colour.
  EXPECT_EQ(colour_at(console, 3, 4), "7/0");  // untouched
}

// --- Scrolling --------------------------------------------------------------

TEST_F(ConsoleTest, NewLineOnRow24ScrollsRows1To24Only) {
  label_every_row();
  // A colour other than the starting 7/0, so that the row blanked by the scroll can be seen to
  // take the current colour over its whole width.
  console.set_colour(2, 5);
  console.move_cursor(24, 10);
  console.new_line();

  expect_cursor(24, 1);
  // Each row now holds the label of the row below it, and "row 1" has left the screen.
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(row_trimmed(console, row), "row " + std::to_string(row + 1));
  EXPECT_EQ(row_text(console, 24), std::string(80, ' '));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(colour_at(console, 24, column), "2/5");
  EXPECT_EQ(row_trimmed(console, 25), "row 25");
  EXPECT_EQ(colour_at(console, 25, 1), "7/0");
}

TEST_F(ConsoleTest, TextPassingColumn80OfRow24ScrollsFirst) {
  label_every_row();
  // Ten characters from column 75 would end in column 84, so the text moves to the next row. Below
  // row 24 that means a scroll, after which the text starts in column 1 of row 24 and the cursor
  // stops in column 11.
  console.move_cursor(24, 75);
  console.write_text("0123456789");
  EXPECT_EQ(row_trimmed(console, 23), "row 24");
  EXPECT_EQ(row_trimmed(console, 24), "0123456789");
  EXPECT_EQ(row_trimmed(console, 25), "row 25");
  expect_cursor(24, 11);
}

TEST_F(ConsoleTest, CharacterIntoColumn80OfRow24Scrolls) {
  label_every_row();
  // The scroll follows the character at once instead of waiting for the next write, so the x is
  // already on row 23 when the screen is read, and row 24 is blank.
  console.move_cursor(24, 80);
  console.write_text("x");
  EXPECT_EQ(row_text(console, 23).back(), 'x');
  EXPECT_EQ(row_text(console, 24), std::string(80, ' '));
  expect_cursor(24, 1);
}

// --- Centring ---------------------------------------------------------------

struct CentringCase {
  std::size_t length;
  // This is 1 + (79 - length) / 2 in whole numbers, so an odd blank goes after the body. A length
  // of 2 leaves 77 blanks, 38 of them before it, and the body starts in column 39; a length of 25
  // leaves 54, and it starts in column 28.
  int first_body_column;
};

// Runs the centring check once for each body length, on a new console each time.
class CentringTest : public ConsoleTest, public ::testing::WithParamInterface<CentringCase> {};

// Builds the expected row independently of the console: blanks up to the body, the body, blanks to
// column 79, then the marker in column 80.
TEST_P(CentringTest, BodyStandsAtItsColumnInABandOf79) {
  std::string body;
  for (std::size_t i = 0; i < GetParam().length; ++i) body.push_back(static_cast<char>('A' + i % 26));
  // Column 80 keeps what it held.
  console.move_cursor(6, 80);
  // The marker gets a colour of its own, so the later checks show that the band changes neither
  // the character nor the colour of column 80. Writing it moves the cursor to row 7, hence the
  // second move to row 6.
  console.set_colour(2, 0);
  console.write_text("Z");
  console.move_cursor(6, 1);
  // The first four digits are the tag: foreground 14, background 1. They are not part of the
  // centred body.
  console.write_centred("1401" + body);

  std::string expected(GetParam().first_body_column - 1, ' ');
  expected += body;
  expected.resize(79, ' ');
  expected += 'Z';
  EXPECT_EQ(row_text(console, 6), expected);
  for (int column = 1; column <= 79; ++column) EXPECT_EQ(colour_at(console, 6, column), "14/1") << column;
  EXPECT_EQ(colour_at(console, 6, 80), "2/0");
  // The band ends in column 79, so the cursor rests in column 80 without wrapping, and the tag's
  // colour remains current.
  expect_cursor(6, 80);
  EXPECT_EQ(console.foreground(), 14);
  EXPECT_EQ(console.background(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, CentringTest,
                         ::testing::Values(CentringCase{0, 40},   // 79 blanks in the tag's colour
                                           CentringCase{1, 40},   // 39 blanks each side
                                           CentringCase{2, 39},   // 38 before, 39 after
                                           CentringCase{25, 28},  // the any-key prompt's length
                                           CentringCase{79, 1}),  // no blanks at all
                         [](const auto& info) { return "BodyOf" + std::to_string(info.param.length); });

// The length is checked before the first cell is written: the longest body that fits the band is
// 79.
TEST_F(ConsoleTest, CentringABodyOf80RaisesError5AndWritesNothing) {
  console.move_cursor(6, 1);
  EXPECT_EQ(error_of([&] { console.write_centred("1401" + std::string(80, 'x')); }), 5);
  EXPECT_EQ(row_trimmed(console, 6), "");
  expect_cursor(6, 1);
}

TEST_F(ConsoleTest, ConsecutiveCentredBandsFillRows1To3) {
  // No cursor moves are needed between bands. Each leaves the cursor in column 80, where the next
  // 79 characters do not fit, so the next band starts in column 1 of the row below. The tag 0000
  // without a body gives a blank band in black on black.
  console.write_centred("1401one");
  console.write_centred("0000");
  console.write_centred("1500three");
  EXPECT_EQ(row_text(console, 1), centred_row("one"));
  EXPECT_EQ(row_text(console, 2), centred_row(""));
  EXPECT_EQ(colour_at(console, 2, 40), "0/0");
  EXPECT_EQ(row_text(console, 3), centred_row("three"));
  EXPECT_EQ(colour_at(console, 3, 1), "15/0");
  expect_cursor(3, 80);
}

TEST_F(ConsoleTest, CentredBandFromRow24DoesNotScroll) {
  label_every_row();
  // From column 1 the band stops one short of column 80, so it can fill the bottom scrolling row
  // and leave row 1 in place.
  console.move_cursor(24, 1);
  console.write_centred("1404Press any key to continue");
  expect_cursor(24, 80);
  EXPECT_EQ(row_trimmed(console, 1), "row 1");
  EXPECT_EQ(row_text(console, 24), centred_row("Press any key to continue"));
}

TEST_F(ConsoleTest, CentredBandNotInColumn1Or2StartsOnTheNextRow) {
  // From column 3 a band of 79 would end in column 81 and has to move; from column 2 it would end
  // exactly in column 80.
  console.move_cursor(4, 3);
  console.write_centred("1401x");
  EXPECT_EQ(row_trimmed(console, 4), "");
  EXPECT_EQ(row_text(console, 5), centred_row("x"));
  expect_cursor(5, 80);
}

// --- The repeated band ------------------------------------------------------

TEST_F(ConsoleTest, SameBandOverItselfLeavesRowCursorAndColour) {
  console.move_cursor(24, 1);
  console.write_centred("2804Searching...");
  const std::string before = row_text(console, 24);
  // Changing the colour in between shows that a repeated band still applies its tag, even though
  // the cells on the row already match.
  console.set_colour(7, 0);
  console.move_cursor(24, 1);
  console.write_centred("2804Searching...");
  EXPECT_EQ(row_text(console, 24), before);
  expect_cursor(24, 80);
  // The console reports the foreground as it was given, 28, while the cells hold it as 12 with
  // blink.
  EXPECT_EQ(console.foreground(), 28);
  EXPECT_EQ(console.background(), 4);
}

TEST_F(ConsoleTest, SameBandAgainRestoresACellChangedSince) {
  console.move_cursor(24, 1);
  console.write_centred("2804Searching...");
  // The body of 12 starts in column 34, so column 40 is inside it and the X replaces the 'i' of
  // "Searching...". The repeated band has to put back both the letter and its colour.
  console.move_cursor(24, 40);
  console.set_colour(1, 2);
  console.write_text("X");
  console.move_cursor(24, 1);
  console.write_centred("2804Searching...");
  EXPECT_EQ(row_text(console, 24), centred_row("Searching..."));
  EXPECT_EQ(colour_at(console, 24, 40), "12/4*");
}

TEST_F(ConsoleTest, SameBandAgainAfterClearScreenDrawsIt) {
  console.move_cursor(24, 1);
  console.write_centred("1404hint");
  // Clearing removes the band without writing another text, so the repeat must go by what the row
  // now holds, not by which band was written last.
  console.clear_screen();
  console.move_cursor(24, 1);
  console.write_centred("1404hint");
  EXPECT_EQ(row_text(console, 24), centred_row("hint"));
}

TEST_F(ConsoleTest, SameBandAgainAfterAScrollDrawsIt) {
  console.move_cursor(24, 1);
  console.write_centred("1404hint");
  console.new_line();  // from column 80 of row 24: the band moves up to row 23
  console.move_cursor(24, 1);
  console.write_centred("1404hint");
  EXPECT_EQ(row_text(console, 24), centred_row("hint"));
}

// The same text and colour do not count as already drawn when they stand on a different row.
TEST_F(ConsoleTest, SameBandOnAnotherRowIsDrawnThere) {
  console.move_cursor(23, 1);
  console.write_centred("1404hint");
  console.move_cursor(24, 1);
  console.write_centred("1404hint");
  EXPECT_EQ(row_text(console, 24), centred_row("hint"));
}

TEST_F(ConsoleTest, SameBandStillEndsTheRunOnABreak) {
  console.move_cursor(24, 1);
  console.write_centred("1404hint");
  console.move_cursor(24, 1);
  // Marked after the first band, so it is the repeat that ends the run, although that band would
  // change no cell.
  signals.mark_break();
  EXPECT_EQ(exit_status_of([&] { console.write_centred("1404hint"); }), exit_status::kBreak);
}

// --- Tabs, row blanking and clearing ----------------------------------------

// A tab from the cursor to a column, over a row of letters, in colour 3/2.
struct TabCase {
  const char* name;
  int from, to;                   // the cursor's column on row 5, the tab's
  int end_row, end_column;        // the cursor afterwards
  const char* row_5;              // row 5 afterwards, trimmed
  int blank_row;                  // where the blanks go
  // When both are equal, as in OwnColumn, no column is expected to be coloured and the cursor's
  // own cell must keep 7/0.
  int first_blank, after_blanks;  // the coloured columns, and the first one left alone
};

// Checks each tab on a new console, so letters and colours from one case cannot reach the next.
class TabTest : public ConsoleTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabTest, WritesColouredBlanksUpToTheColumn) {
  const TabCase& c = GetParam();
  console.move_cursor(5, 1);
  // The letters are in the starting colour, so 3/2 marks exactly the cells the tab wrote. In
  // Rightwards, columns 10 to 19 lose 'j' to 's', and 't' stays in column 20.
  console.write_text("abcdefghijklmnopqrstuvwxyz");
  console.move_cursor(5, c.from);
  console.set_colour(3, 2);
  console.tab_to_column(c.to);
  expect_cursor(c.end_row, c.end_column);
  EXPECT_EQ(row_trimmed(console, 5), c.row_5);
  for (int column = c.first_blank; column < c.after_blanks; ++column) {
    EXPECT_EQ(colour_at(console, c.blank_row, column), "3/2") << "column " << column;
  }
  EXPECT_EQ(colour_at(console, c.blank_row, c.after_blanks), "7/0");
}

INSTANTIATE_TEST_SUITE_P(Cases, TabTest,
                         ::testing::Values(
                             // Blanks from the cursor up to the column, over what was there.
                             TabCase{"Rightwards", 10, 20, 5, 20, "abcdefghi          tuvwxyz", 5, 10, 20},
                             // Left of the cursor: to the next row first, blanks from its start.
                             TabCase{"LeftOfTheCursor", 15, 10, 6, 10, "abcdefghijklmnopqrstuvwxyz", 6, 1, 10},
                             // The cursor's own column: nothing written.
                             TabCase{"OwnColumn", 5, 5, 5, 5, "abcdefghijklmnopqrstuvwxyz", 5, 5, 5},
                             // Column 80 is reached and the cursor stays in it.
                             TabCase{"ToColumn80", 70, 80, 5, 80, "abcdefghijklmnopqrstuvwxyz", 5, 70, 80}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, ClearRowBlanksTheRowInBlackAndMovesBelow) {
  console.set_colour(14, 1);
  console.move_cursor(7, 1);
  // A full row including column 80 shows that clearing covers the whole width, unlike a centred
  // band, which stops at column 79.
  console.write_text(std::string(80, '#'));
  console.move_cursor(8, 1);
  console.write_text("row 8");
  console.clear_row(7);

  EXPECT_EQ(row_text(console, 7), std::string(80, ' '));
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(colour_at(console, 7, column), "0/0") << column;
  EXPECT_EQ(row_trimmed(console, 8), "row 8");
  expect_cursor(8, 1);
  // Text written next without a colour of its own is invisible.
  console.write_text("abc");
  EXPECT_EQ(colour_at(console, 8, 1), "0/0");
}

// Unlike a scroll, clearing includes row 25. Both ends of each row are checked for the colour.
TEST_F(ConsoleTest, ClearScreenBlanksAll25RowsInTheCurrentColour) {
  label_every_row();
  console.set_colour(15, 1);
  console.move_cursor(12, 40);
  console.clear_screen();
  expect_cursor(1, 1);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(row_text(console, row), std::string(80, ' ')) << row;
    EXPECT_EQ(colour_at(console, row, 1), "15/1") << row;
    EXPECT_EQ(colour_at(console, row, 80), "15/1") << row;
  }
}

// --- Colours and ranges -----------------------------------------------------

TEST_F(ConsoleTest, ForegroundsFrom16BlinkAndBackgroundsFrom8ShowDark) {
  // Goes through all 512 pairs. Foreground 28 is stored as 12 with blink, and background 12 as 4.
  for (int foreground = 0; foreground <= 31; ++foreground) {
    for (int background = 0; background <= 15; ++background) {
      console.set_colour(foreground, background);
      // Each write leaves the cursor in column 2, so it is put back before the next pair to keep
      // the examined cell the same.
      console.move_cursor(1, 1);
      console.write_text("x");
      const Cell& cell = console.cell(1, 1);
      EXPECT_EQ(cell.foreground, foreground % 16) << foreground << "/" << background;
      EXPECT_EQ(cell.blink, foreground >= 16) << foreground << "/" << background;
      EXPECT_EQ(cell.background, background % 8) << foreground << "/" << background;
    }
  }
}

TEST_F(ConsoleTest, TagWithBlinkingForegroundAndBrightBackground) {
  // The tag accepts the same ranges as set_colour: 28 gives 12 with blink, shown by the star, and
  // 12 gives background 4.
  console.write_tagged("2812x");
  EXPECT_EQ(colour_at(console, 1, 1), "12/4*");
}

struct RangeCase {
  const char* name;
  // Takes the console as an argument because the cases are built before any test's console exists.
  std::function<void(Console&)> operation;
};

// Gives each bad argument a console with known cursor and colour, so that a partial change shows.
class OutOfRangeTest : public ConsoleTest, public ::testing::WithParamInterface<RangeCase> {};

// Arguments must be checked together before any is stored. With set_colour(-1, 0) the valid
// background 0 must not replace 2, and with move_cursor(0, 1) the valid column 1 must not replace
// 10.
TEST_P(OutOfRangeTest, RaisesError5AndChangesNothing) {
  console.set_colour(3, 2);
  console.move_cursor(10, 10);
  EXPECT_EQ(error_of([&] { GetParam().operation(console); }), 5);
  expect_cursor(10, 10);
  EXPECT_EQ(console.foreground(), 3);
  EXPECT_EQ(console.background(), 2);
}

INSTANTIATE_TEST_SUITE_P(Arguments, OutOfRangeTest,
                         ::testing::Values(RangeCase{"ForegroundBelow0", [](Console& c) { c.set_colour(-1, 0); }},
                                           RangeCase{"ForegroundAbove31", [](Console& c) { c.set_colour(32, 0); }},
                                           RangeCase{"BackgroundBelow0", [](Console& c) { c.set_colour(0, -1); }},
                                           RangeCase{"BackgroundAbove15", [](Console& c) { c.set_colour(0, 16); }},
                                           RangeCase{"Row0", [](Console& c) { c.move_cursor(0, 1); }},
                                           RangeCase{"Row26", [](Console& c) { c.move_cursor(26, 1); }},
                                           RangeCase{"Column0", [](Console& c) { c.move_cursor(1, 0); }},
                                           RangeCase{"Column81", [](Console& c) { c.move_cursor(1, 81); }},
                                           RangeCase{"TabToColumn0", [](Console& c) { c.tab_to_column(0); }},
                                           RangeCase{"TabToColumn81", [](Console& c) { c.tab_to_column(81); }},
                                           RangeCase{"TagNotDigits",
                                                     [](Console& c) { c.write_tagged("14x1text"); }},
                                           RangeCase{"TagTooShort", [](Console& c) { c.write_centred("140"); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counterpart of the rejected arguments: the last accepted values lie directly beside them, 31
// beside 32 and column 80 beside 81.
TEST_F(ConsoleTest, ExtremesOfTheRangesAreAccepted) {
  console.set_colour(31, 15);
  console.move_cursor(25, 80);
  expect_cursor(25, 80);
  console.set_colour(0, 0);
  console.move_cursor(1, 1);
  expect_cursor(1, 1);
}

TEST_F(ConsoleTest, TagWithoutBodySetsTheColourOnly) {
  console.move_cursor(7, 9);
  // With no body after the four digits there is no text to place, so the cursor stays while the
  // colour changes.
  console.write_tagged("0900");
  expect_cursor(7, 9);
  EXPECT_EQ(console.foreground(), 9);
  EXPECT_EQ(console.background(), 0);
  EXPECT_EQ(testing::screen_dump(console), std::string(24, '\n'));
}

TEST_F(ConsoleTest, TaggedTextIsWrittenAtTheCursorInItsColour) {
  console.move_cursor(7, 5);
  console.write_tagged("1500Number: ");
  EXPECT_EQ(row_trimmed(console, 7), "    Number:");
  EXPECT_EQ(colour_at(console, 7, 5), "15/0");
  // The body has 8 characters, so the cursor goes from column 5 to 13. The trailing blank counts
  // here, although the trimmed row does not show it.
  expect_cursor(7, 13);
}

// --- Break and termination --------------------------------------------------

TEST_F(ConsoleTest, MarkedBreakEndsTheRunAtTheNextTextLeavingTheScreen) {
  console.write_text("before");
  terminal.type("typed ahead");
  // A copy of the cells, taken before the break, so that the comparison shows the refused text
  // left no trace.
  const CellGrid before = console.cells();
  signals.mark_break();
  EXPECT_EQ(exit_status_of([&] { console.write_text("after"); }), exit_status::kBreak);
  EXPECT_EQ(console.cells(), before);
  // Ending the run on a break also drops the keys typed ahead.
  EXPECT_EQ(terminal.keys_left(), 0u);
}

TEST_F(ConsoleTest, MarkedBreakEndsTheRunInEveryWriter) {
  const std::function<void(Console&)> writers[] = {
      [](Console& c) { c.write_centred("1401title"); },
      [](Console& c) { c.write_tagged("1500label"); },
      [](Console& c) { c.clear_row(5); },
  };
  // Must come before the mark: labelling writes text, which would itself end the run.
  label_every_row();
  // Marked once for all three writers, so the mark has to outlast each ended run for the next one
  // to end as well.
  signals.mark_break();
  for (const auto& writer : writers) {
    const CellGrid before = console.cells();
    EXPECT_EQ(exit_status_of([&] { writer(console); }), exit_status::kBreak);
    EXPECT_EQ(console.cells(), before);
  }
}

TEST_F(ConsoleTest, EchoNewLineTabAndClearScreenDoNotActOnABreak) {
  // Reaching the last line is part of the check: if one of the four calls acted on the break, the
  // test would stop there. The final write shows that the break was still pending.
  signals.mark_break();
  console.echo_character('a');
  console.new_line();
  console.tab_to_column(10);
  console.clear_screen();
  EXPECT_EQ(terminal.discards(), 0);
  EXPECT_EQ(exit_status_of([&] { console.write_text("x"); }), exit_status::kBreak);
}

TEST_F(ConsoleTest, MarkedBreakDoesNotEndAKeyWait) {
  terminal.type("k");
  // A break is acted on when text is written, so the wait still returns its key.
  signals.mark_break();
  EXPECT_EQ(console.wait_key(), Key::character('k'));
}

TEST_F(ConsoleTest, TerminationEndsTheRunAtTheNextText) {
  signals.request_termination(15);
  // The exit status is 128 plus the signal number, here 143, and the text that triggered the end
  // is not written.
  EXPECT_EQ(exit_status_of([&] { console.write_text("x"); }), 128 + 15);
  EXPECT_EQ(row_trimmed(console, 1), "");
}

TEST_F(ConsoleTest, TerminationEndsTheRunAtTheNextKeyWaitEvenWithKeysTypedAhead) {
  terminal.type("abc");
  // Termination goes before the waiting keys, whereas a marked break lets the wait return one.
  signals.request_termination(1);
  EXPECT_EQ(exit_status_of([&] { console.wait_key(); }), 128 + 1);
}

TEST_F(ConsoleTest, TerminationDuringAWaitEndsTheRunAtTheFollowingWait) {
  terminal.type("a");
  // The hook belongs to the last key typed so far, so it must be set before "b" is added. The
  // signal then arrives while 'a' is being waited for: that wait still returns its key, and the
  // next one ends the run.
  terminal.before_last_key([&] { signals.request_termination(15); });
  terminal.type("b");
  EXPECT_EQ(console.wait_key(), Key::character('a'));
  EXPECT_EQ(exit_status_of([&] { console.wait_key(); }), 128 + 15);
}

// --- Painting ---------------------------------------------------------------

TEST_F(ConsoleTest, ScreenIsPresentedBeforeEveryKeyWait) {
  // One key for each wait. The screen is compared after each, so the second present must include
  // the text written since the first.
  terminal.type("ab");
  console.write_text("first");
  console.wait_key();
  EXPECT_EQ(terminal.presents(), 1);
  EXPECT_EQ(terminal.presented(), console.cells());
  console.write_text(" second");
  console.wait_key();
  EXPECT_EQ(terminal.presents(), 2);
  EXPECT_EQ(terminal.presented(), console.cells());
}

TEST_F(ConsoleTest, LongWorkIsPresentedOnlyWhenARepaintIsDue) {
  // Without a due repaint or a key wait, a thousand writes reach the terminal zero times.
  for (int i = 0; i < 1000; ++i) console.write_text("x");
  EXPECT_EQ(terminal.presents(), 0);
  terminal.set_repaint_due(true);
  for (int i = 0; i < 1000; ++i) console.write_text("x");
  // With a repaint due, the limits allow between one present in the thousand writes and one in
  // about every hundred.
  EXPECT_GE(terminal.presents(), 1);
  EXPECT_LE(terminal.presents(), 10);  // asked seldom, not at every write
}

}  // namespace
}  // namespace dg
