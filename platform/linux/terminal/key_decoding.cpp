#include "platform/linux/terminal/key_decoding.h"

#include <array>

namespace dg {

namespace {

constexpr std::uint8_t kUnknownKey = 0;  // a two-part code no entry accepts

// PC scan codes of the function keys, plain and with Shift, Ctrl and Alt.
// xterm-style terminals number them F1-F12, then F13-F24 with Shift, F25-F36
// with Ctrl, F37-F48 with Ctrl+Shift and F49-F60 with Alt.
constexpr std::array<std::uint8_t, 12> kPlainF = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
constexpr std::array<std::uint8_t, 12> kShiftF = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
constexpr std::array<std::uint8_t, 12> kCtrlF = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};
constexpr std::array<std::uint8_t, 12> kAltF = {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140};

// Alt with a letter: the scan code of the letter's key, 'a' to 'z'.
constexpr std::array<std::uint8_t, 26> kAltLetter = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

std::optional<Key> function_key(int number) {
  const int index = (number - 1) % 12;
  switch ((number - 1) / 12) {
    case 0: return Key::scan(kPlainF[index]);
    case 1: return Key::scan(kShiftF[index]);
    case 2: return Key::scan(kCtrlF[index]);
    case 4: return Key::scan(kAltF[index]);
    default: return Key::scan(kUnknownKey);  // Ctrl+Shift and beyond
  }
}

std::optional<Key> decode_key_code(wint_t code) {
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(60))) {
    return function_key(static_cast<int>(code - KEY_F0));
  }
  switch (code) {
    case KEY_RESIZE: return std::nullopt;
    case KEY_ENTER: return Key::character(key_code::kEnter);
    case KEY_BACKSPACE: return Key::character(key_code::kBackspace);
    case KEY_LEFT: return Key::scan(scan_code::kLeft);
    case KEY_RIGHT: return Key::scan(scan_code::kRight);
    case KEY_UP: return Key::scan(scan_code::kUp);
    case KEY_DOWN: return Key::scan(scan_code::kDown);
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND: return Key::scan(scan_code::kHome);
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT: return Key::scan(scan_code::kEnd);
    case KEY_PPAGE:
    case KEY_A3: return Key::scan(scan_code::kPageUp);
    case KEY_NPAGE:
    case KEY_C3: return Key::scan(scan_code::kPageDown);
    case KEY_IC: return Key::scan(scan_code::kInsert);
    case KEY_DC: return Key::scan(scan_code::kDelete);
    case KEY_B2: return Key::scan(76);    // keypad 5
    case KEY_BTAB: return Key::scan(15);  // Shift+Tab
    default: return Key::scan(kUnknownKey);
  }
}

std::optional<Key> decode_character(wint_t c) {
  switch (c) {
    case '\r':
    case '\n': return Key::character(key_code::kEnter);
    case 0x7F:
    case 0x08: return Key::character(key_code::kBackspace);
    case 0x00: return Key::scan(3);  // Ctrl+2 (Ctrl+@) on the PC
    default: break;
  }
  // Tab, Esc, Ctrl with a letter and the printable characters as they are.
  if (c < 0x7F) return Key::character(static_cast<std::uint8_t>(c));
  return Key::scan(kUnknownKey);
}

}  // namespace

std::optional<Key> decode_key(int status, wint_t value) {
  if (status == KEY_CODE_YES) return decode_key_code(value);
  if (status == OK) return decode_character(value);
  return std::nullopt;
}

std::optional<Key> decode_alt_key(int status, wint_t value) {
  if (status != OK) return std::nullopt;
  if (value >= 'a' && value <= 'z') return Key::scan(kAltLetter[value - 'a']);
  if (value >= 'A' && value <= 'Z') return Key::scan(kAltLetter[value - 'A']);
  if (value >= '1' && value <= '9') return Key::scan(static_cast<std::uint8_t>(120 + (value - '1')));
  if (value == '0') return Key::scan(129);
  if (value == '-') return Key::scan(130);
  if (value == '=') return Key::scan(131);
  return std::nullopt;
}

namespace {
// A control sequence longer than this is not from a key: the rest is read
// as keys of their own.
constexpr int kLongestSequence = 32;
constexpr std::uint8_t kAltLeftBracket = 26;
constexpr std::uint8_t kAltO = 24;

bool is_sequence_parameter(int status, wint_t value) { return status == OK && value >= 0x20 && value <= 0x3F; }
bool is_sequence_final(int status, wint_t value) { return status == OK && value >= 0x40 && value <= 0x7E; }
}  // namespace

bool EscapeTail::finish(Key key, bool taken, int status, wint_t value) {
  key_ = key;
  if (!taken) left_over_ = decode_key(status, value);
  state_ = State::kDone;
  return taken;
}

bool EscapeTail::take(int status, wint_t value) {
  ++length_;
  switch (state_) {
    case State::kStart:
      if (status == OK && value == '[') return (state_ = State::kCsi), true;
      if (status == OK && value == 'O') return (state_ = State::kSs3), true;
      if (std::optional<Key> alt = decode_alt_key(status, value)) return finish(*alt, true);
      return finish(Key::character(key_code::kEscape), false, status, value);
    case State::kCsi:
    case State::kCsiParameters:
      if (is_sequence_final(status, value)) return finish(Key::scan(kUnknownKey), true);
      if (is_sequence_parameter(status, value) && length_ < kLongestSequence) {
        return (state_ = State::kCsiParameters), true;
      }
      return finish(Key::scan(kUnknownKey), false, status, value);
    case State::kSs3:
      if (is_sequence_final(status, value)) return finish(Key::scan(kUnknownKey), true);
      return finish(Key::scan(kUnknownKey), false, status, value);
    case State::kDone: break;
  }
  return false;
}

Key EscapeTail::key() const {
  switch (state_) {
    case State::kCsi: return Key::scan(kAltLeftBracket);  // Esc [ and nothing more
    case State::kSs3: return Key::scan(kAltO);            // Esc O and nothing more
    case State::kCsiParameters: return Key::scan(kUnknownKey);
    default: return key_;
  }
}

}  // namespace dg
