/*
 * Builds line entry, one-key choices, a pause and a phone number field on the console's single key
 * wait. The phone field reads through the line entry and starts again until it gets an accepted
 * length or the quit answer. No loop here has a time limit; a termination signal ends it by an
 * exception from the key wait.
 */
#include "console/keyboard.h"

#include "base/ascii_case.h"
#include "console/centred_band.h"

namespace dg {

namespace {

constexpr std::string_view kAnyKeyPrompt = "1404Press any key to continue";
constexpr std::string_view kPhoneNumberPrompt = "1404Input 10 digit phone number. Q to exit.";
constexpr std::string_view kPhoneNumberLengthMessage = "3104Number must be 10 digits only! Q to exit";
constexpr std::string_view kPhoneNumberMarks = "0500##########";
constexpr std::string_view kPhoneNumberEchoTag = "0900";

bool is_printable(Key key) { return !key.two_part && key.code >= 32 && key.code <= 126; }
bool is_erase_one(Key key) { return key.is_character(key_code::kBackspace) || key == Key::scan(scan_code::kLeft); }

}  // namespace

std::string read_line(Console& console) {
  std::string line;
  for (;;) {
    const Key key = console.wait_key();
    if (is_printable(key)) {
      // At the limit a key is neither stored nor echoed, so each echoed cell still matches one
      // character of the line.
      if (line.size() < kMaxFieldLength) {
        line.push_back(static_cast<char>(key.code));
        console.echo_character(key.code);
      }
    } else if (is_erase_one(key)) {
      // An empty line erases nothing, which keeps the cursor out of the label before the field.
      if (!line.empty()) {
        line.pop_back();
        console.erase_previous_cell();
      }
    } else if (key.is_character(key_code::kEscape)) {
      while (!line.empty()) {
        line.pop_back();
        console.erase_previous_cell();
      }
    } else if (key.is_character(key_code::kEnter)) {
      console.new_line();
      return line;
    }
  }
}

char read_choice(Console& console, std::string_view letters, const std::function<void()>& on_dropped) {
  for (;;) {
    const Key key = console.wait_key();
    if (!key.two_part) {
      const char pressed = ascii_upper(static_cast<char>(key.code));
      for (char letter : letters) {
        if (pressed == ascii_upper(letter)) return ascii_upper(letter);
      }
    }
    // The error trap redraws its prompt through this.
    if (on_dropped) on_dropped();
  }
}

void wait_any_key(Console& console) {
  write_centred_at(console, kPromptRow, kAnyKeyPrompt);
  console.wait_key();
}

std::optional<std::string> read_phone_number(Console& console, const PhoneNumberField& field) {
  write_centred_at(console, kPromptRow, kPhoneNumberPrompt);
  for (;;) {
    console.clear_row(field.row);
    // Blanking through column 80 can advance the row, so the cursor must be set again.
    console.move_cursor(field.row, 1);
    console.write_tagged(field.label);
    console.write_tagged(kPhoneNumberMarks);
    console.move_cursor(field.row, field.marks_column);
    console.write_tagged(kPhoneNumberEchoTag);
    // The echo tag 0900 has already set 9 on 0, so only a different pair needs setting.
    if (field.echo_foreground != 9 || field.echo_background != 0) {
      console.set_colour(field.echo_foreground, field.echo_background);
    }
    std::string line = read_line(console);
    if (line == "Q" || line == "q") return std::nullopt;
    if (line.size() == kPhoneNumberLength) return line;
    write_centred_at(console, kPromptRow, kPhoneNumberLengthMessage);
  }
}

}  // namespace dg
