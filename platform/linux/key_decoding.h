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

}  // namespace dg
