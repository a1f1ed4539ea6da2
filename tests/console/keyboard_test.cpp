/*
 * Checks the keyboard readers by scripting keys in advance and comparing the value returned, the
 * echo on the screen and the keys left over. Since a reader runs to its end inside one call, what
 * the user sees while it waits is captured by a hook that runs just before a chosen key is handed
 * out. Line entry is tested first, then single-key choices and the any-key prompt, and last the
 * phone number field. Tests on one fixture share its key script, so keys that one read leaves
 * behind go to the next.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fakes/console_fixture.h"
#include "tests/fakes/screen_text.h"
#include "tests/fakes/scripted_terminal.h"
#include "tests/fakes/test_names.h"

namespace dg {
namespace {

using testing::centred_band;
using testing::colour_at;
using testing::row_text;
using testing::row_trimmed;

// The helpers only add keys to the script; nothing happens until a reader asks for them.
class KeyboardTest : public testing::ConsoleFixture {
 protected:
  void backspace() { terminal.press(Key::character(key_code::kBackspace)); }
  void escape() { terminal.press(Key::character(key_code::kEscape)); }
  // Takes a copy of the screen just before the key now last in the script
  // is handed out, that is while the program waits for it.
  void snapshot_before_last_key(std::vector<std::string>& rows) {
    // Type the key first, then set the hook, then type the rest. The rows are stored through a
    // reference, so the vector must live until the read has finished.
    terminal.before_last_key([this, &rows] {
      rows.clear();
      for (int row = 1; row <= 25; ++row) rows.push_back(row_text(console, row));
    });
  }
};

// --- read_line --------------------------------------------------------------

TEST_F(KeyboardTest, LineIsEchoedInTheCurrentColourAndEnterMovesBelow) {
  // The eight characters fill columns 15 to 22, with the blank in column 19.
  console.move_cursor(12, 15);
  console.set_colour(3, 0);
  terminal.type("Jane Doe\r");
  EXPECT_EQ(read_line(console), "Jane Doe");
  EXPECT_EQ(row_text(console, 12).substr(14, 8), "Jane Doe");
  EXPECT_EQ(colour_at(console, 12, 15), "3/0");
  EXPECT_EQ(colour_at(console, 12, 19), "3/0");  // the blank too
  expect_cursor(13, 1);
}

TEST_F(KeyboardTest, EnterAloneReturnsTheEmptyLine) {
  console.move_cursor(7, 14);
  terminal.enter();
  EXPECT_EQ(read_line(console), "");
  expect_cursor(8, 1);
}

// Blanks at both ends, the comma and the quotes are kept: the line is neither trimmed nor split.
TEST_F(KeyboardTest, LineComesBackExactlyAsTyped) {
  terminal.type(" .q, \"x\"  \r");
  EXPECT_EQ(read_line(console), " .q, \"x\"  ");
}

TEST_F(KeyboardTest, LineKeepsThe255FirstCharactersAndShowsNoMore) {
  std::string typed;
  for (int i = 0; i < 255; ++i) typed.push_back(static_cast<char>('a' + i % 26));
  terminal.type(typed);
  // The Z is character 256 and is dropped without an echo, while Enter is still accepted on a full
  // line.
  terminal.type("Z\r");
  EXPECT_EQ(read_line(console), typed);
  // 255 characters from row 1, column 1 end in column 15 of row 4.
  EXPECT_EQ(row_text(console, 4)[14], typed.back());
  EXPECT_EQ(row_text(console, 4)[15], ' ');
  expect_cursor(5, 1);
}

// Two erasures take away c and b, and the cursor goes back with them, so d lands in column 11,
// directly after a.
TEST_F(KeyboardTest, BackspaceRemovesTheLastCharacterAndBlanksItsCell) {
  console.move_cursor(5, 10);
  terminal.type("abc");
  backspace();
  backspace();
  terminal.type("d\r");
  EXPECT_EQ(read_line(console), "ad");
  EXPECT_EQ(row_trimmed(console, 5), "         ad");
}

TEST_F(KeyboardTest, LeftArrowErasesLikeBackspace) {
  terminal.type("abc");
  terminal.press(Key::scan(scan_code::kLeft));
  terminal.type("\r");
  EXPECT_EQ(read_line(console), "ab");
  EXPECT_EQ(row_trimmed(console, 1), "ab");
}

TEST_F(KeyboardTest, ErasedCellsAreBlanksInTheEchoColourNotWhatStoodThere) {
  console.set_colour(5, 0);
  console.move_cursor(7, 9);
  // Marks stand under the entry so that the test can tell a blanked cell from a restored one. The
  // 2 covers the mark in column 10, and erasing it leaves a blank in the echo colour 9/0, not the
  // mark.
  console.write_text("##########");
  console.move_cursor(7, 9);
  console.set_colour(9, 0);
  terminal.type("12");
  backspace();
  terminal.enter();
  read_line(console);
  EXPECT_EQ(row_trimmed(console, 7), "        1 ########");
  EXPECT_EQ(colour_at(console, 7, 10), "9/0");
}

// Nothing before the start of the entry can be erased, so the label survives the three erasing
// keys.
TEST_F(KeyboardTest, BackspaceOnAnEmptyLineIsDropped) {
  console.write_text("label:");
  backspace();
  terminal.press(Key::scan(scan_code::kLeft));
  escape();
  terminal.type("x\r");
  EXPECT_EQ(read_line(console), "x");
  EXPECT_EQ(row_trimmed(console, 1), "label:x");
}

// The erasure has to step from row 6, column 1 back to row 5, column 80, because filling column 80
// had already moved the cursor down.
TEST_F(KeyboardTest, BackspaceAfterColumn80RemovesThatCharacterAcrossTheRowEnd) {
  console.move_cursor(5, 78);
  terminal.type("abc");  // c goes into column 80; the cursor is then on row 6
  backspace();
  terminal.type("d\r");
  EXPECT_EQ(read_line(console), "abd");
  EXPECT_EQ(row_text(console, 5).substr(77), "abd");
  EXPECT_EQ(row_trimmed(console, 6), "");
  expect_cursor(7, 1);  // d in column 80 took the cursor to row 6; Enter one below
}

// The scroll moves the entry up under the cursor, so b must be erased in row 23 and not in row 24,
// where it was typed. The c then fills column 80 of row 23 and the cursor returns to row 24
// without a scroll.
TEST_F(KeyboardTest, BackspaceAfterTheRow24ScrollRemovesTheCharacterAbove) {
  console.move_cursor(24, 79);
  terminal.type("ab");  // b in column 80 of row 24 scrolls it up to row 23
  backspace();
  terminal.type("c\r");
  EXPECT_EQ(read_line(console), "ac");
  // Enter from row 24 scrolls once more.
  EXPECT_EQ(row_text(console, 22).substr(78), "ac");
  // This row was row 24 until Enter scrolled it up, and nothing of the entry may be left in it.
  EXPECT_EQ(row_trimmed(console, 23), "");
}

// The entry fills columns 75 to 80 of row 5 and five cells of row 6. Escape removes it across the
// row end but keeps the entry open, so xy starts again in column 75.
TEST_F(KeyboardTest, EscapeErasesBackToTheStartOfTheEntry) {
  console.move_cursor(5, 75);
  terminal.type("hello world");  // runs on over the row end
  escape();
  terminal.type("xy\r");
  EXPECT_EQ(read_line(console), "xy");
  EXPECT_EQ(row_trimmed(console, 5), std::string(74, ' ') + "xy");
  EXPECT_EQ(row_trimmed(console, 6), "");
}

struct DroppedKey {
  const char* name;
  Key key;
};

class DroppedKeyTest : public KeyboardTest, public ::testing::WithParamInterface<DroppedKey> {};

// The key stands between two letters, so one that was stored, echoed or took a letter with it
// would change the line or the row.
TEST_P(DroppedKeyTest, ReadLineDropsTheKeyWithoutEcho) {
  terminal.type("a");
  terminal.press(GetParam().key);
  terminal.type("b\r");
  EXPECT_EQ(read_line(console), "ab");
  EXPECT_EQ(row_trimmed(console, 1), "ab");
}

// Only character 13 ends the line, so Ctrl-J with code 10 is dropped. The last case has the code
// of a letter but arrives as a scan code, so the kind of key must be tested as well as its number.
INSTANTIATE_TEST_SUITE_P(
    Keys, DroppedKeyTest,
    ::testing::Values(DroppedKey{"Tab", Key::character(key_code::kTab)}, DroppedKey{"CtrlA", Key::character(1)},
                      DroppedKey{"CtrlZ", Key::character(26)}, DroppedKey{"CtrlJNotEnter", Key::character(10)},
                      DroppedKey{"ALoneZero", Key::character(0)},
                      DroppedKey{"CtrlBackspace127", Key::character(key_code::kCtrlBackspace)},
                      DroppedKey{"Code200AboveTheAsciiRange", Key::character(200)},
                      DroppedKey{"F1", Key::scan(scan_code::kF1)}, DroppedKey{"Up", Key::scan(scan_code::kUp)},
                      DroppedKey{"Right", Key::scan(scan_code::kRight)},
                      DroppedKey{"Down", Key::scan(scan_code::kDown)},
                      DroppedKey{"Home", Key::scan(scan_code::kHome)},
                      DroppedKey{"Delete", Key::scan(scan_code::kDelete)},
                      DroppedKey{"AScanCodeThatEqualsALetter", Key::scan('a')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, KeysAfterEnterStayForTheNextRead) {
  terminal.type("one\rtwo\r");
  EXPECT_EQ(read_line(console), "one");
  // The four keys left are t, w, o and the second Enter.
  EXPECT_EQ(terminal.keys_left(), 4u);
  EXPECT_EQ(read_line(console), "two");
}

// If the echo acted on a break as written text does, the run would end at the first letter. The
// mark stays set through the whole test, so the choice is read under it too.
TEST_F(KeyboardTest, MarkedBreakEndsNeitherLineEntryNorItsEcho) {
  signals.mark_break();
  terminal.type("ab");
  backspace();
  terminal.type("c\r");
  EXPECT_EQ(read_line(console), "ac");
  EXPECT_EQ(row_trimmed(console, 1), "ac");
  terminal.type("xy");
  EXPECT_EQ(read_choice(console, "Y"), 'Y');
}

// --- read_choice ------------------------------------------------------------

TEST_F(KeyboardTest, ChoiceAcceptsEitherCase) {
  // A small letter is returned as its capital, so callers compare with the capitals they passed
  // in.
  terminal.type("yYn");
  EXPECT_EQ(read_choice(console, "YN"), 'Y');
  EXPECT_EQ(read_choice(console, "YN"), 'Y');
  EXPECT_EQ(read_choice(console, "YN"), 'N');
}

TEST_F(KeyboardTest, ChoiceDropsOtherKeysAndReportsEachOne) {
  terminal.press(Key::scan(scan_code::kF1));
  terminal.press(Key::scan(scan_code::kUp));
  terminal.press(Key::scan(scan_code::kInsert));  // scan code 82 is 'R'
  terminal.press(Key::scan(scan_code::kF7));      // scan code 65 is 'A'
  terminal.type("x\r ");
  terminal.type("a");
  int dropped = 0;
  EXPECT_EQ(read_choice(console, "RA", [&] { ++dropped; }), 'A');
  // Four two-part keys plus x, Enter and the blank make seven; the accepted a is not reported.
  EXPECT_EQ(dropped, 7);
  EXPECT_EQ(terminal.keys_left(), 0u);
}

// The dropped q and the accepted y both leave the cells alone, and the cursor stays in column 80
// where the band left it.
TEST_F(KeyboardTest, ChoiceEchoesNothing) {
  console.move_cursor(24, 1);
  console.write_centred("1404[Y]es or [N]o");
  const CellGrid before = console.cells();
  terminal.type("qy");
  read_choice(console, "YN");
  EXPECT_EQ(console.cells(), before);
  expect_cursor(24, 80);
}

// --- wait_any_key -----------------------------------------------------------

TEST_F(KeyboardTest, AnyKeyPromptIsShownOnRow24InYellowOnRed) {
  std::vector<std::string> during;
  terminal.type("x");
  snapshot_before_last_key(during);
  wait_any_key(console);
  // Index 23 is row 24. Only 79 columns are compared because the band leaves column 80 alone,
  // which the colour check below confirms.
  EXPECT_EQ(during[23].substr(0, 79), centred_band("Press any key to continue"));
  EXPECT_EQ(colour_at(console, 24, 1), "14/4");
  EXPECT_EQ(colour_at(console, 24, 79), "14/4");
  EXPECT_EQ(colour_at(console, 24, 80), "7/0");
  expect_cursor(24, 80);
  EXPECT_EQ(row_text(console, 24).substr(0, 79), during[23].substr(0, 79));  // the prompt stays
}

TEST_F(KeyboardTest, AnyKeyIncludingTwoPartKeysEndsTheWait) {
  const Key keys[] = {Key::scan(scan_code::kF1), Key::scan(scan_code::kDown), Key::character(13),
                      Key::character(key_code::kEscape), Key::character('q')};
  for (Key key : keys) {
    terminal.press(key);
    // A second key waits behind the first, so a wait that swallowed more than one key would leave
    // none. Reading it with the choice below empties the script for the next pass.
    terminal.type("n");
    wait_any_key(console);
    EXPECT_EQ(terminal.keys_left(), 1u);
    EXPECT_EQ(read_choice(console, "N"), 'N');
  }
}

// --- read_phone_number ------------------------------------------------------

struct FieldCase {
  const char* name;
  PhoneNumberField field;
  // Written as foreground/background, with a star added when the cell blinks.
  const char* label_colour;
  const char* echo_colour;
};

class PhoneNumberFieldTest : public KeyboardTest, public ::testing::WithParamInterface<FieldCase> {
 protected:
  const PhoneNumberField& field() { return GetParam().field; }
  // Cuts off the four colour digits, leaving the characters that appear on the screen.
  std::string label_body() { return std::string(field().label.substr(4)); }
  // The field row as drawn afresh: label, then the ten marks.
  std::string fresh_field_row() {
    std::string row = label_body() + "##########";
    // Padded to the full 80 columns, so the comparison also shows that the rest of the row is
    // blank.
    row.resize(80, ' ');
    return row;
  }
};

TEST_P(PhoneNumberFieldTest, DrawsLabelMarksAndPromptThenEchoesOverTheMarks) {
  console.move_cursor(field().row, 1);
  console.write_text(std::string(80, '*'));  // the row is blanked first
  std::vector<std::string> during;
  // Typed apart from the other nine digits, so that the snapshot is taken while the field waits
  // for its first key, before an echo covers a mark.
  terminal.type("5");
  snapshot_before_last_key(during);
  terminal.type("550104477\r");
  EXPECT_EQ(read_phone_number(console, field()), "5550104477");

  EXPECT_EQ(during[field().row - 1], fresh_field_row());
  EXPECT_EQ(during[23].substr(0, 79), centred_band("Input 10 digit phone number. Q to exit."));
  EXPECT_EQ(colour_at(console, 24, 1), "14/4");
  EXPECT_EQ(colour_at(console, field().row, 1), GetParam().label_colour);
  // The marks must begin right after the label: "Number: " has eight characters, so its marks
  // start in column 9.
  EXPECT_EQ(static_cast<int>(label_body().size()) + 1, field().marks_column);

  std::string expected = label_body() + "5550104477";
  expected.resize(80, ' ');
  EXPECT_EQ(row_text(console, field().row), expected);
  const int first = field().marks_column;
  EXPECT_EQ(colour_at(console, field().row, first), GetParam().echo_colour);
  EXPECT_EQ(colour_at(console, field().row, first + 9), GetParam().echo_colour);
  // The cell after the tenth digit still has the black on black that blanking the row gave it.
  EXPECT_EQ(colour_at(console, field().row, first + 10), "0/0");
  expect_cursor(field().row + 1, 1);
}

TEST_P(PhoneNumberFieldTest, MarksAreMagentaOnBlack) {
  std::vector<std::string> colours;
  terminal.type("Q");
  // The colours are read before the first key is handed out, because the echo of Q replaces the
  // first mark in another colour.
  terminal.before_last_key([&] {
    for (int column = field().marks_column; column < field().marks_column + 10; ++column) {
      colours.push_back(colour_at(console, field().row, column));
    }
  });
  terminal.enter();
  read_phone_number(console, field());
  EXPECT_EQ(colours, std::vector<std::string>(10, "5/0"));
}

// A refused number must not shine through: before the second entry the row holds the label and ten
// new marks again, although twelve characters had been echoed there.
TEST_P(PhoneNumberFieldTest, RefusedEntryBringsTheLengthMessageAndAFreshField) {
  std::vector<std::string> second_entry;
  terminal.type("555010447712\r");  // 12 characters
  terminal.type("1");
  snapshot_before_last_key(second_entry);
  terminal.type("234567890\r");
  EXPECT_EQ(read_phone_number(console, field()), "1234567890");

  EXPECT_EQ(second_entry[field().row - 1], fresh_field_row());
  EXPECT_EQ(second_entry[23].substr(0, 79), centred_band("Number must be 10 digits only! Q to exit"));
  EXPECT_EQ(colour_at(console, 24, 1), "15/4*");
  EXPECT_EQ(colour_at(console, 24, 79), "15/4*");
  // The message stays while the number is typed again.
  EXPECT_EQ(row_text(console, 24).substr(0, 79), second_entry[23].substr(0, 79));
}

// The rows, label widths and colours differ between the cases, so the reader has to take them from
// the field it is given. A label of 14 characters puts the marks in column 15.
INSTANTIATE_TEST_SUITE_P(Callers, PhoneNumberFieldTest,
                         ::testing::Values(FieldCase{"Check", {7, "1500Number: ", 9, 9, 0}, "15/0", "9/0"},
                                           FieldCase{"Add", {9, "1500Number      : ", 15, 9, 0}, "15/0", "9/0"},
                                           FieldCase{"Init", {14, "1100Number      : ", 15, 3, 0}, "11/0", "3/0"}),
                         [](const auto& info) { return std::string(info.param.name); });

const PhoneNumberField kCheckField{7, "1500Number: ", 9, 9, 0};

// Giving up is reported as an empty optional, which keeps it apart from any text the user may
// enter.
TEST_F(KeyboardTest, QuitAnswerInEitherCase) {
  terminal.type("Q\r");
  EXPECT_EQ(read_phone_number(console, kCheckField), std::nullopt);
  terminal.type("q\r");
  EXPECT_EQ(read_phone_number(console, kCheckField), std::nullopt);
}

class WrongLengthTest : public KeyboardTest, public ::testing::WithParamInterface<const char*> {};

// The Q after the entry lets the second question end. If the entry were accepted, its text would
// come back; if it were taken as a quit, the final Q and Enter would still be in the script. The
// two checks on the result and the keys together prove a refusal.
TEST_P(WrongLengthTest, IsRefusedAndAskedAgain) {
  terminal.type(GetParam());
  terminal.type("\r");
  terminal.type("Q\r");
  EXPECT_EQ(read_phone_number(console, kCheckField), std::nullopt);
  EXPECT_EQ(row_text(console, 24).substr(0, 79), centred_band("Number must be 10 digits only! Q to exit"));
  EXPECT_EQ(terminal.keys_left(), 0u);
}

// The quit answer is exactly one letter, so a second letter or a blank beside it makes an ordinary
// entry of the wrong length. The last entry has ten digits but twelve characters, and the hyphens
// count.
INSTANTIATE_TEST_SUITE_P(Entries, WrongLengthTest,
                         ::testing::Values("",             // Enter alone
                                           "QQ",           // two quit letters
                                           "q ",           // quit letter and a blank
                                           " Q",           // blank first
                                           "123456789",    // one short
                                           "12345678901",  // one over
                                           "555-010-4477"),
                         [](const auto& info) { return testing::name_from_typed(info.param); });

class AcceptedNumberTest : public KeyboardTest, public ::testing::WithParamInterface<const char*> {};

// The text comes back unchanged. A refusal would ask again, with no keys left to answer.
TEST_P(AcceptedNumberTest, OnlyTheLengthIsTested) {
  terminal.type(GetParam());
  terminal.type("\r");
  EXPECT_EQ(read_phone_number(console, kCheckField), GetParam());
}

// Each entry has ten characters, so letters, hyphens and even ten blanks pass. A leading q or a
// row of Qs does not quit, because quitting takes a single letter.
INSTANTIATE_TEST_SUITE_P(Entries, AcceptedNumberTest,
                         ::testing::Values("5550104477", "555-01-447", "ABC-DEF-GH", "          ", "q123456789",
                                           "QQQQQQQQQQ"),
                         [](const auto& info) { return testing::name_from_typed(info.param); });

}  // namespace
}  // namespace dg
