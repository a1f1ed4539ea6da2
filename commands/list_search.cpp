#include "commands/list_search.h"

#include "commands/list_steps.h"
#include "commands/match_display.h"
#include "console/keyboard.h"

namespace dg {

namespace {
constexpr std::string_view kSearching = "2804Searching...";
constexpr std::string_view kEndOfSearch = "2500End of Search.";
constexpr int kEndRow = 20;
}  // namespace

void search_list(CommandContext& context, const RecordFilter& filter, ShowMatch show_match) {
  Console& console = context.console;
  open_list_step(context);
  // One record is held and reused: its texts keep their storage, so the
  // loop allocates nothing per record.
  PhoneRecord record;
  while (!list_at_end_step(context)) {
    // The band for the records passed over goes up before anything that
    // could fail.
    if (!read_next_match_steps(context, filter, record,
                               [&] { write_centred_at(console, kPromptRow, kSearching); })) {
      continue;
    }
    if (!show_match(console, record)) return;
  }
  write_centred_at(console, kEndRow, kEndOfSearch);
  close_list_step(context);
  wait_any_key(console);
}

}  // namespace dg
