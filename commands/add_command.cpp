#include "commands/add_command.h"

#include <optional>
#include <string>

#include "commands/ban_warning.h"
#include "commands/find_duplicate.h"
#include "commands/log_change.h"
#include "commands/match_display.h"
#include "console/keyboard.h"

namespace dg {

namespace {

constexpr std::string_view kRealNamePrompt = "1404Input user's real first and last name";
constexpr std::string_view kRealNameEntryLabel = "0600Real name   : ";
constexpr std::string_view kHandlePrompt = "1404Input user's handle";
constexpr std::string_view kHandleEntryLabel = "0600Handle      : ";
constexpr std::string_view kYesOrNo = "1404[Y]es or [N]o";
constexpr std::string_view kAnother = "1100Another";
constexpr std::string_view kBlinkingQuestionMark = "2700?";
constexpr int kFirstEntryRow = 7;
constexpr int kAnotherRow = 15;
constexpr int kMessageRow = 23;

const PhoneNumberField kAddNumberField{9, "1500Number      : ", 15, 9, 0};

// One labelled free-text line, echoed in light grey from column 15; the
// first line of an entry blanks its row first (it holds the command typed).
std::string read_entry_text(Console& console, int row, std::string_view prompt, std::string_view label,
                            bool blank_row_first) {
  write_centred_at(console, kPromptRow, prompt);
  if (blank_row_first) console.clear_row(row);
  console.move_cursor(row, 1);
  console.write_tagged(label);
  console.set_colour(7, 0);
  return read_line(console);
}

// Typed as real name, handle, number; nothing for Q at the number.
std::optional<PhoneRecord> read_new_entry(Console& console) {
  PhoneRecord entry;
  entry.real_name = read_entry_text(console, kFirstEntryRow, kRealNamePrompt, kRealNameEntryLabel, true);
  entry.handle = read_entry_text(console, kFirstEntryRow + 1, kHandlePrompt, kHandleEntryLabel, false);
  std::optional<std::string> number = read_phone_number(console, kAddNumberField);
  if (!number) return std::nullopt;
  entry.number = std::move(*number);
  return entry;
}

bool operator_wants_another(Console& console) {
  write_centred_at(console, kPromptRow, kYesOrNo);
  console.move_cursor(kAnotherRow, 1);
  console.write_tagged(kAnother);
  console.write_tagged(kBlinkingQuestionMark);
  return read_choice(console, "YN") == 'Y';
}

// What the append's repair of the list's end did, told where the trap
// tells its errors; true when something was told.
bool show_end_repair(Console& console, const PhoneList& list, const PhoneList::AppendReport& report) {
  if (!report.repair) return false;
  if (report.repair->kind == EndRepair::Kind::kLineEndAdded) {
    write_centred_at(console, kMessageRow, "3101Line end added to the last record");
    return true;
  }
  std::string kept_in = list.fragment_path();
  const std::size_t slash = kept_in.rfind('/');
  if (slash != std::string::npos) kept_in.erase(0, slash + 1);
  write_centred_at(console, kMessageRow,
                   "3101" + unfinished_record_words(*report.repair) + " moved to " + kept_in);
  return true;
}

// Stores the entry unless the operator drops it: after a scan that found
// no duplicate, the records appended since it are looked at under the
// lock of the append, and a number that arrived meanwhile is asked about
// as the scan's own find is. Nothing when the entry is dropped.
std::optional<PhoneList::AppendReport> store_entry(CommandContext& context, const PhoneRecord& entry,
                                                   DuplicateAnswer answer) {
  if (answer == DuplicateAnswer::kNoneFound) {
    PhoneList::Addition addition =
        context.list.append_unless_present(entry, context.list.pass_end(), context.trap);
    if (!addition.present) return addition.report;
    if (ask_about_duplicate(context, *addition.present) == DuplicateAnswer::kDrop) return std::nullopt;
  }
  return context.list.append_record(entry, context.trap);
}

}  // namespace

void add_command(CommandContext& context) {
  Console& console = context.console;
  BanWarning bans(context);  // an unusable ban file is told once, not at every entry
  bool notice_shown = false;
  for (;;) {
    const std::optional<PhoneRecord> entry = read_new_entry(console);
    if (!entry) return;
    // A banned number is the sysop's to take or leave, as a duplicate is.
    const bool wanted = !bans.warn_if_banned(entry->number) || operator_adds_banned_number(console);
    // The scan reads the list as the repair of its end would leave it (it
    // would stop at a part of a record a killed writer left); the repair
    // itself comes with the append, so an Add given up changes nothing.
    const DuplicateAnswer answer = wanted ? find_duplicate(context, entry->number) : DuplicateAnswer::kDrop;
    const std::optional<PhoneList::AppendReport> stored =
        answer == DuplicateAnswer::kDrop ? std::nullopt : store_entry(context, *entry, answer);
    if (stored) {
      notice_shown = show_end_repair(console, context.list, *stored) || notice_shown;
      log_change(context, "add", *entry);
    }
    if (!operator_wants_another(console)) return;
    clear_rows(console, kFirstEntryRow, kAnotherRow);
    // The repair's notice is about the entry just made.
    if (notice_shown) console.clear_row(kMessageRow);
    notice_shown = false;
  }
}

}  // namespace dg
