#include "commands/find_command.h"

#include <algorithm>
#include <optional>
#include <string>

#include "commands/find_query.h"
#include "commands/list_search.h"
#include "commands/list_steps.h"
#include "commands/match_display.h"
#include "console/keyboard.h"

namespace dg {

namespace {

constexpr std::string_view kFindPrompt = "1404Input digits or part of a name or handle. Q to exit.";
constexpr std::string_view kNothingTypedMessage = "3104Type digits or part of a name! Q to exit";
constexpr std::string_view kFindLabel = "1500Find: ";
constexpr std::string_view kEchoColour = "0900";
constexpr std::string_view kEntryFound = "2900Entry found";
constexpr int kQueryRow = 7;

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
  return operator_continues_after_match(
      console, kEntryFound,
      {{kNumberLabel, record.number}, {kRealNameLabel, record.real_name}, {kHandleLabel, record.handle}});
}

}  // namespace

void find_entries_command(CommandContext& context) {
  const std::optional<std::string> typed = read_query(context.console);
  if (!typed) return;
  const FindQuery query(*typed);
  search_list(context, query.filter(), operator_continues_after);
}

}  // namespace dg
