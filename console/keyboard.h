#pragma once
// Keyboard entry: echoed line entry, one-key choices, the any-key pause and
// the phone number field. None of these raises an error of its own.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/field_lengths.h"
#include "console/console.h"

namespace dg {

// Reads one line at the cursor, echoed in the current colour: printable
// characters up to 255, Backspace and Left arrow erase one, Esc erases all,
// Enter ends the entry and moves to the next row. Returns it exactly as typed.
std::string read_line(Console& console);

// Waits for one of the letters (either case) and returns it in upper case.
// Other keys are dropped; on_dropped, when given, runs after each of them.
char read_choice(Console& console, std::string_view letters, const std::function<void()>& on_dropped = {});

// Shows "Press any key to continue" on row 24 and waits for any key.
void wait_any_key(Console& console);

// The phone number entry field of the Check, Add and Init commands.
struct PhoneNumberField {
  int row;
  std::string_view label;  // a tagged text
  int marks_column;
  int echo_foreground;
  int echo_background;
};
// Returns a text of exactly 10 characters, or nothing for the quit answer
// ("Q" or "q"). Entries of another length bring the length message and a
// fresh field.
std::optional<std::string> read_phone_number(Console& console, const PhoneNumberField& field);

}  // namespace dg
