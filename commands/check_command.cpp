#include "commands/check_command.h"

#include <optional>
#include <string>

#include "commands/list_steps.h"
#include "commands/match_display.h"
#include "console/keyboard.h"

namespace dg {

namespace {

constexpr std::string_view kSearching = "2804Searching...";
constexpr std::string_view kNumberFound = "2900Number found";
constexpr std::string_view kContinueOrQuit = "1404[C]ontinue search   [Q]uit search";
constexpr std::string_view kEndOfSearch = "2500End of Search.";
constexpr int kFoundRow = 10;
constexpr int kEndRow = 20;

const PhoneNumberField kCheckNumberField{7, "1500Number: ", 9, 9, 0};

// Shows one record carrying the number; true when the operator continues.
bool operator_continues_after(Console& console, const PhoneRecord& record) {
  show_match_heading(console, kFoundRow, kNumberFound);
  show_value_line(console, kFoundRow + 1, kRealNameLabel, record.real_name);
  show_value_line(console, kFoundRow + 2, kHandleLabel, record.handle);
  write_centred_at(console, kPromptRow, kContinueOrQuit);
  if (read_choice(console, "QC") == 'Q') return false;
  clear_rows(console, kFoundRow, kFoundRow + 2);
  return true;
}

}  // namespace

void check_command(CommandContext& context) {
  Console& console = context.console;
  const std::optional<std::string> number = read_phone_number(console, kCheckNumberField);
  if (!number) return;
  open_list_step(context);
  // One record is held and reused: its texts keep their storage, so the
  // loop allocates nothing per record.
  PhoneRecord record;
  while (!list_at_end_step(context)) {
    if (!read_record_matching_steps(context, record, *number)) {
      write_centred_at(console, kPromptRow, kSearching);
      continue;
    }
    // Q leaves the list open; the command loop closes it at its top.
    if (!operator_continues_after(console, record)) return;
  }
  write_centred_at(console, kEndRow, kEndOfSearch);
  close_list_step(context);
  wait_any_key(console);
}

}  // namespace dg
