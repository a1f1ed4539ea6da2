/*
 * Runs the screen on which a new caller enters a phone number and is told the outcome. The entry
 * is asked for until it passes the test of the chosen entry style, then looked up in the bans, and
 * only then offered to the list. The change log hears of a number only once it has been added.
 * Errors are not caught here, so one raised on the way leaves the caller without an answer line.
 */
#include "commands/new_caller_check.h"

#include <string_view>

#include "base/field_lengths.h"
#include "base/number_digits.h"
#include "console/centred_band.h"
#include "console/keyboard.h"

namespace dg {

namespace {

constexpr std::string_view kTitle = "1501DIALGUARD v.01";
constexpr std::string_view kWelcome = "0700This board asks every new caller for a phone number.";
constexpr std::string_view kTenCharactersPrompt = "1404Input your 10 digit phone number";
constexpr std::string_view kTenDigitsPrompt = "1404Input your phone number, area code first";
constexpr std::string_view kTenCharactersMessage = "3104Number must be 10 digits only!";
constexpr std::string_view kTenDigitsMessage = "3104The number must hold 10 digits, area code first!";
constexpr std::string_view kNumberLabel = "1500Phone number: ";
constexpr std::string_view kNumberMarks = "0500##########";
constexpr std::string_view kNumberEchoTag = "0900";
constexpr std::string_view kAdded = "1000Thank you: your number is on the list now.";
constexpr std::string_view kOnTheList = "1400That number is on this board's list already.";
constexpr std::string_view kBanned = "1200That number may not call this board.";
constexpr std::string_view kUnavailable = "1200Sorry: new callers cannot be checked just now.";
constexpr std::string_view kAnyKey = "1404Press any key to continue";
constexpr int kTitleRow = 1;
constexpr int kWelcomeRow = 4;
constexpr int kNumberRow = 9;
constexpr int kAnswerRow = 12;

// What a dialled number may hold beside its digits.
bool is_dialling_punctuation(char c) {
  return c == ' ' || c == '-' || c == '(' || c == ')' || c == '.' || c == '/' || c == '+';
}

// The number as the list will hold it, or nothing when the entry is not one.
std::optional<std::string> as_number(const std::string& typed, NumberEntry entry) {
  // In this style length is the only test, and the entry is kept exactly as typed.
  if (entry == NumberEntry::kTenCharacters) {
    if (typed.size() == kPhoneNumberLength) return typed;
    return std::nullopt;
  }
  // A character that is neither digit nor punctuation refuses the whole entry instead of being
  // dropped; "(555) 010-4477" passes and leaves the ten digits 5550104477.
  for (const char c : typed) {
    if (!(c >= '0' && c <= '9') && !is_dialling_punctuation(c)) return std::nullopt;
  }
  std::string digits = number_digits(typed);
  if (digits.size() != kPhoneNumberLength) return std::nullopt;
  return digits;
}

std::string read_number(Console& console, NumberEntry entry) {
  const bool digits = entry == NumberEntry::kTenDigits;
  write_centred_at(console, kPromptRow, digits ? kTenDigitsPrompt : kTenCharactersPrompt);
  for (;;) {
    console.clear_row(kNumberRow);
    console.move_cursor(kNumberRow, 1);
    console.write_tagged(kNumberLabel);
    // The label's 14 characters leave the cursor at column 15, so the marks fill columns 15 to 24
    // and typing starts over the first of them.
    const int marks_column = console.cursor_column();
    console.write_tagged(kNumberMarks);
    console.move_cursor(kNumberRow, marks_column);
    // The tag has no body, so this only sets the colour in which the typed characters are echoed.
    console.write_tagged(kNumberEchoTag);
    if (std::optional<std::string> number = as_number(read_line(console), entry)) return *number;
    // Takes the prompt's place on its row and stays there during the next try.
    write_centred_at(console, kPromptRow, digits ? kTenDigitsMessage : kTenCharactersMessage);
  }
}

// Only writes the two bands; waiting for the key is left to the caller.
void show_answer(Console& console, std::string_view answer) {
  write_centred_at(console, kAnswerRow, answer);
  write_centred_at(console, kPromptRow, kAnyKey);
}

}  // namespace

NewCallerAnswer check_new_caller(NewCallerCheck& check, const std::string& real_name, const std::string& handle,
                                 NumberEntry entry) {
  Console& console = check.console;
  console.clear_screen();
  write_centred_at(console, kTitleRow, kTitle);
  write_centred_at(console, kWelcomeRow, kWelcome);
  const PhoneRecord record{read_number(console, entry), real_name, handle};
  // Asked before the list is touched, so a banned number is never added.
  if (check.bans != nullptr && check.bans->ban_for(check.list.path(), record.number)) {
    show_answer(console, kBanned);
    return NewCallerAnswer::kBanned;
  }
  const PhoneList::Addition addition = check.list.append_unless_present(record, std::nullopt, check.steps);
  if (addition.present) {
    show_answer(console, kOnTheList);
    return NewCallerAnswer::kOnTheList;
  }
  // The number is already on the list here, so an error from the log does not undo the addition.
  if (check.change_log != nullptr) check.change_log->record("add", record);
  show_answer(console, kAdded);
  return NewCallerAnswer::kAdded;
}

void show_screening_unavailable(Console& console) { show_answer(console, kUnavailable); }

}  // namespace dg
