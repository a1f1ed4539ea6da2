#include "commands/find_command.h"

#include <algorithm>
#include <optional>
#include <string>

#include "commands/find_query.h"
#include "commands/list_steps.h"
#include "commands/match_display.h"
#include "console/keyboard.h"

namespace dg {

namespace {

constexpr std::string_view kFindPrompt = "1404Input digits or part of a name or handle. Q to exit.";
constexpr std::string_view kNothingTypedMessage = "3104Type digits or part of a name! Q to exit";
constexpr std::string_view kFindLabel = "1500Find: ";
constexpr std::string_view kEchoColour = "0900";
constexpr std::string_view kSearching = "2804Searching...";
constexpr std::string_view kEntryFound = "2900Entry found";
constexpr std::string_view kContinueOrQuit = "1404[C]ontinue search   [Q]uit search";
constexpr std::string_view kEndOfSearch = "2500End of Search.";
constexpr int kQueryRow = 7;
constexpr int kFoundRow = 10;
constexpr int kEndRow = 20;

bool holds_only_blanks(const std::string& line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' '; });
}

// The query line on row 7, typed in light blue; nothing for Q or q. An
// entry of nothing but blanks (or nothing) would find every record, so it
// brings a message on row 24 and a fresh line.
std::optional<std::string> read_query(Console& console) {
  write_centred_at(console, kPromptRow, kFindPrompt);
  for (;;) {
    console.clear_row(kQueryRow);
    console.move_cursor(kQueryRow, 1);
    console.write_tagged(kFindLabel);
    console.write_tagged(kEchoColour);
    std::string line = read_line(console);
    if (line == "Q" || line == "q") return std::nullopt;
    if (!holds_only_blanks(line)) return line;
    write_centred_at(console, kPromptRow, kNothingTypedMessage);
  }
}

// Shows one record found; true when the operator continues.
bool operator_continues_after(Console& console, const PhoneRecord& record) {
  show_match_heading(console, kFoundRow, kEntryFound);
  show_value_line(console, kFoundRow + 1, kNumberLabel, record.number);
  show_value_line(console, kFoundRow + 2, kRealNameLabel, record.real_name);
  show_value_line(console, kFoundRow + 3, kHandleLabel, record.handle);
  write_centred_at(console, kPromptRow, kContinueOrQuit);
  if (read_choice(console, "QC") == 'Q') return false;
  clear_rows(console, kFoundRow, kFoundRow + 3);
  return true;
}

}  // namespace

void find_command(CommandContext& context) {
  Console& console = context.console;
  const std::optional<std::string> typed = read_query(console);
  if (!typed) return;
  FindQuery query(*typed);
  open_list_step(context);
  PhoneRecord record;  // reused for every record read
  while (!list_at_end_step(context)) {
    read_record_steps(context, record);
    if (!query.matches(record)) {
      write_centred_at(console, kPromptRow, kSearching);
      continue;
    }
    if (!operator_continues_after(console, record)) return;
  }
  write_centred_at(console, kEndRow, kEndOfSearch);
  close_list_step(context);
  wait_any_key(console);
}

}  // namespace dg
