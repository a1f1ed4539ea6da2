/*
 * Scans the phone list for a number about to be added and, at the first match, asks the operator
 * whether to drop or store the new entry.
 */
#include "commands/find_duplicate.h"

#include "commands/list_steps.h"
#include "commands/match_display.h"
#include "console/keyboard.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {

constexpr std::string_view kAlreadyExists = "2900Number already exists!";
constexpr std::string_view kAbortOrAdd = "1404a[B]ort   [A]dd";
constexpr int kDuplicateRow = 18;

}  // namespace

DuplicateAnswer ask_about_duplicate(CommandContext& context, const PhoneRecord& record) {
  Console& console = context.console;
  show_match(console, kDuplicateRow, kAlreadyExists,
             {{kRealNameLabel, record.real_name}, {kHandleLabel, record.handle}});
  write_centred_at(console, kPromptRow, kAbortOrAdd);
  const char answer = read_choice(console, "BA");
  // Closed only once the answer is in, but before it is acted on, so both answers leave the list
  // closed.
  close_list_step(context);
  clear_rows(console, kDuplicateRow, kDuplicateRow + 2);
  return answer == 'B' ? DuplicateAnswer::kDrop : DuplicateAnswer::kStore;
}

DuplicateAnswer find_duplicate(CommandContext& context, std::string_view number) {
  open_list_step(context, PhoneList::ReadAs::kRepaired);
  // The scanned record is kept apart from the new entry, and reused.
  PhoneRecord record;
  const RecordFilter same_number = RecordFilter::same_number(read_back_form(number));
  while (!list_at_end_step(context)) {
    // The empty callback draws nothing for records passed over, where search_list puts up its
    // band. A false result is not the end of the list: the loop condition decides that.
    if (read_next_match_steps(context, same_number, record, [] {})) return ask_about_duplicate(context, record);
  }
  clear_rows(context.console, kDuplicateRow, kDuplicateRow + 2);
  // Closed before the answer goes back, since the caller's next step on kNoneFound is the append.
  close_list_step(context);
  return DuplicateAnswer::kNoneFound;
}

}  // namespace dg
