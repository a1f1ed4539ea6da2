#pragma once
// Terminal input as the program's keys. ncurses (keypad mode) hands back
// either a character or a key code; these functions turn that into the
// PC key the keyboard entry expects: the characters it edits with, and a
// two-part code with the PC scan code for every key without a character,
// so that such keys are recognised and dropped.
#include <curses.h>

#include <optional>

#include "platform/key.h"

namespace dg {

// The key for what wget_wch returned: status OK (value is a character) or
// KEY_CODE_YES (value is a key code). Nothing for ERR and for KEY_RESIZE,
// which are not keys. Characters above 126 that the PC keyboard could not
// type become the two-part code 0, a key every entry drops.
std::optional<Key> decode_key(int status, wint_t value);

// Alt with a letter or digit reaches the program as Esc followed at once by
// that character: the Alt key's two-part code for the character that came
// right after a lone Esc, or nothing when Esc and it are two keys.
std::optional<Key> decode_alt_key(int status, wint_t value);

// What came with a lone Esc, fed one input at a time as long as input is
// there without waiting (curses has waited its escape delay already). Esc
// alone is the Esc key; Esc with a letter or digit is Alt with it; Esc with
// the rest of a control sequence that the terminal description does not
// name (Home as tmux sends it to an xterm entry, say) is one key that every
// entry drops, never Esc followed by "[1~" typed into the line.
class EscapeTail {
 public:
  // Takes the next input. False when it does not belong to the Esc: it is
  // then left_over(), a key of its own that comes after key().
  bool take(int status, wint_t value);
  // No more input belongs to the Esc.
  bool done() const { return state_ == State::kDone; }
  // The key the Esc and what came with it make (call when done, or when no
  // more input is there).
  Key key() const;
  std::optional<Key> left_over() const { return left_over_; }

 private:
  enum class State { kStart, kCsi, kCsiParameters, kSs3, kDone };
  bool finish(Key key, bool taken, int status = ERR, wint_t value = 0);

  State state_ = State::kStart;
  Key key_ = Key::character(key_code::kEscape);
  std::optional<Key> left_over_;
  int length_ = 0;
};

}  // namespace dg
