#include "platform/linux/terminal/key_decoding.h"
#include "tests/fakes/test_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dg {
namespace {

struct KeyCase {
  const char* what;
  int status;
  wint_t value;
  std::optional<Key> key;
};

std::string describe(const std::optional<Key>& key) {
  if (!key) return "no key";
  return (key->two_part ? "scan " : "char ") + std::to_string(key->code);
}

class KeyDecodingTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecodingTest, GivesThePcKey) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(describe(decode_key(c.status, c.value)), describe(c.key)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfKey, KeyDecodingTest,
    ::testing::Values(
        // Printable ASCII comes through as itself, both ends of the range.
        KeyCase{"blank", OK, ' ', Key::character(' ')}, KeyCase{"letter", OK, 'q', Key::character('q')},
        KeyCase{"point", OK, '.', Key::character('.')}, KeyCase{"tilde", OK, '~', Key::character('~')},
        // Enter: CR (nonl mode), LF (Ctrl-J, some terminals) and keypad Enter.
        KeyCase{"CR", OK, '\r', Key::character(13)}, KeyCase{"LF", OK, '\n', Key::character(13)},
        KeyCase{"KEY_ENTER", KEY_CODE_YES, KEY_ENTER, Key::character(13)},
        // Backspace: DEL (the usual terminal setting), ^H, and the key code.
        KeyCase{"DEL byte", OK, 0x7F, Key::character(8)}, KeyCase{"BS byte", OK, 0x08, Key::character(8)},
        KeyCase{"KEY_BACKSPACE", KEY_CODE_YES, KEY_BACKSPACE, Key::character(8)},
        // Tab and a lone Esc keep their character codes.
        KeyCase{"Tab", OK, '\t', Key::character(9)}, KeyCase{"Esc", OK, 27, Key::character(27)},
        // Ctrl with a letter is 1 to 26.
        KeyCase{"Ctrl-A", OK, 1, Key::character(1)},
        KeyCase{"Ctrl-S (flow control is off)", OK, 19, Key::character(19)},
        KeyCase{"Ctrl-Z", OK, 26, Key::character(26)},
        // Ctrl-@ is the PC's two-part code 3, never a NUL character.
        KeyCase{"Ctrl-@", OK, 0, Key::scan(3)},
        // The Left arrow erases in line entry: scan code 75.
        KeyCase{"Left", KEY_CODE_YES, KEY_LEFT, Key::scan(75)},
        // The other cursor and editing keys: their PC scan codes.
        KeyCase{"Right", KEY_CODE_YES, KEY_RIGHT, Key::scan(77)},
        KeyCase{"Up", KEY_CODE_YES, KEY_UP, Key::scan(72)}, KeyCase{"Down", KEY_CODE_YES, KEY_DOWN, Key::scan(80)},
        KeyCase{"Home", KEY_CODE_YES, KEY_HOME, Key::scan(71)},
        KeyCase{"End", KEY_CODE_YES, KEY_END, Key::scan(79)},
        KeyCase{"PgUp", KEY_CODE_YES, KEY_PPAGE, Key::scan(73)},
        KeyCase{"PgDn", KEY_CODE_YES, KEY_NPAGE, Key::scan(81)},
        KeyCase{"Ins", KEY_CODE_YES, KEY_IC, Key::scan(82)}, KeyCase{"Del", KEY_CODE_YES, KEY_DC, Key::scan(83)},
        // Home and End as vt220-style terminals (tmux, screen) send them.
        KeyCase{"Find as Home", KEY_CODE_YES, KEY_FIND, Key::scan(71)},
        KeyCase{"Select as End", KEY_CODE_YES, KEY_SELECT, Key::scan(79)},
        // Function keys: F1-F10 are 59-68, F11 and F12 are 133 and 134.
        KeyCase{"F1", KEY_CODE_YES, KEY_F(1), Key::scan(59)},
        KeyCase{"F10", KEY_CODE_YES, KEY_F(10), Key::scan(68)},
        KeyCase{"F11", KEY_CODE_YES, KEY_F(11), Key::scan(133)},
        KeyCase{"F12", KEY_CODE_YES, KEY_F(12), Key::scan(134)},
        // xterm's Shift+F1 is F13, Ctrl+F1 is F25, Alt+F1 is F49.
        KeyCase{"Shift-F1", KEY_CODE_YES, KEY_F(13), Key::scan(84)},
        KeyCase{"Ctrl-F1", KEY_CODE_YES, KEY_F(25), Key::scan(94)},
        KeyCase{"Alt-F1", KEY_CODE_YES, KEY_F(49), Key::scan(104)},
        // Shift-Tab is the PC's two-part 15.
        KeyCase{"Shift-Tab", KEY_CODE_YES, KEY_BTAB, Key::scan(15)},
        // A key code the PC has no scan code for is still a droppable key.
        KeyCase{"Print key", KEY_CODE_YES, KEY_PRINT, Key::scan(0)},
        // Characters a PC keyboard cannot type, from a UTF-8 keyboard: never
        // mistaken for the ASCII character of their low byte (0x141 & 0xFF
        // is 'A').
        KeyCase{"e acute", OK, 0xE9, Key::scan(0)}, KeyCase{"L stroke", OK, 0x141, Key::scan(0)},
        KeyCase{"euro sign", OK, 0x20AC, Key::scan(0)},
        // A resized window and a wait that ended without input are no keys.
        KeyCase{"KEY_RESIZE", KEY_CODE_YES, KEY_RESIZE, std::nullopt}, KeyCase{"ERR", ERR, 0, std::nullopt}),
    [](const auto& info) { return testing::name_from_words(info.param.what); });

struct AltCase {
  const char* what;
  int status;
  wint_t value;
  std::optional<Key> key;
};

class AltKeyTest : public ::testing::TestWithParam<AltCase> {};

TEST_P(AltKeyTest, GivesThePcAltCodeForWhatCameWithTheEsc) {
  const AltCase& c = GetParam();
  EXPECT_EQ(describe(decode_alt_key(c.status, c.value)), describe(c.key)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    AltWithAKey, AltKeyTest,
    ::testing::Values(
        // Alt with a letter, either case, is the scan code of the letter key.
        AltCase{"Alt-A", OK, 'a', Key::scan(30)}, AltCase{"Alt-Shift-A", OK, 'A', Key::scan(30)},
        AltCase{"Alt-Q (top row starts at 16)", OK, 'q', Key::scan(16)},
        AltCase{"Alt-M (bottom row ends at 50)", OK, 'm', Key::scan(50)}, AltCase{"Alt-Z", OK, 'z', Key::scan(44)},
        // Alt with the digit row: 1 is 120 ... 0 is 129.
        AltCase{"Alt-1", OK, '1', Key::scan(120)}, AltCase{"Alt-0", OK, '0', Key::scan(129)},
        // Esc and then a character without an Alt code are two keys.
        AltCase{"Esc then point", OK, '.', std::nullopt}, AltCase{"Esc then Enter", OK, '\r', std::nullopt},
        AltCase{"Esc then an arrow", KEY_CODE_YES, KEY_LEFT, std::nullopt}),
    [](const auto& info) { return testing::name_from_words(info.param.what); });

}  // namespace
}  // namespace dg

namespace dg {
namespace {

struct Input {
  int status;
  wint_t value;
};

struct TailCase {
  const char* what;
  std::vector<Input> after_escape;  // everything that was there without waiting
  Key key;
  std::optional<Key> left_over;
};

// Feeds the inputs as the terminal does: until one does not belong or the
// tail is done.
std::pair<Key, std::optional<Key>> read_tail(const std::vector<Input>& inputs) {
  EscapeTail tail;
  for (const Input& input : inputs) {
    if (tail.done() || !tail.take(input.status, input.value)) break;
  }
  return {tail.key(), tail.left_over()};
}

class EscapeTailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(EscapeTailTest, MakesOneKeyOfTheEscAndWhatCameWithIt) {
  const TailCase& c = GetParam();
  auto [key, left_over] = read_tail(c.after_escape);
  EXPECT_EQ(describe(key), describe(c.key)) << c.what;
  EXPECT_EQ(describe(left_over), describe(c.left_over)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    EscAndWhatFollows, EscapeTailTest,
    ::testing::Values(
        // Nothing came with it: the Esc key.
        TailCase{"lone Esc", {}, Key::character(27), std::nullopt},
        // Alt with a letter.
        TailCase{"Alt-A", {{OK, 'a'}}, Key::scan(30), std::nullopt},
        // An unnamed sequence (Home as tmux sends it) is one dropped key.
        TailCase{"ESC [ 1 ~", {{OK, '['}, {OK, '1'}, {OK, '~'}}, Key::scan(0), std::nullopt},
        // A sequence with parameters and a letter final (Ctrl-Left).
        TailCase{
            "ESC [ 1 ; 5 D", {{OK, '['}, {OK, '1'}, {OK, ';'}, {OK, '5'}, {OK, 'D'}}, Key::scan(0), std::nullopt},
        // SS3 sequences take one final character.
        TailCase{"ESC O P", {{OK, 'O'}, {OK, 'P'}}, Key::scan(0), std::nullopt},
        // The key after a complete sequence is not eaten.
        TailCase{"ESC [ A then q", {{OK, '['}, {OK, 'A'}, {OK, 'q'}}, Key::scan(0), std::nullopt},
        // Esc [ and Esc O with nothing more are Alt with those keys.
        TailCase{"Alt-[", {{OK, '['}}, Key::scan(26), std::nullopt},
        TailCase{"Alt-O", {{OK, 'O'}}, Key::scan(24), std::nullopt},
        // Esc and then a key that is no Alt key: two keys, in order.
        TailCase{"Esc then point", {{OK, '.'}}, Key::character(27), Key::character('.')},
        TailCase{"Esc then Enter", {{OK, '\r'}}, Key::character(27), Key::character(13)},
        TailCase{"Esc then an arrow", {{KEY_CODE_YES, KEY_LEFT}}, Key::character(27), Key::scan(75)},
        // A sequence broken off by another key: dropped, the key kept.
        TailCase{"ESC [ 1 then Enter", {{OK, '['}, {OK, '1'}, {OK, '\r'}}, Key::scan(0), Key::character(13)}),
    [](const auto& info) { return testing::name_from_words(info.param.what); });

TEST(EscapeTailTest, AnEndlessSequenceIsCutOff) {
  EscapeTail tail;
  ASSERT_TRUE(tail.take(OK, '['));
  int taken = 0;
  while (taken < 1000 && tail.take(OK, '1')) ++taken;
  EXPECT_LT(taken, 100);
  EXPECT_TRUE(tail.done());
  EXPECT_EQ(tail.left_over(), Key::character('1'));
}

}  // namespace
}  // namespace dg
