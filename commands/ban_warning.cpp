#include "commands/ban_warning.h"

#include <string>

#include "commands/match_display.h"
#include "console/keyboard.h"

namespace dg {

namespace {

constexpr std::string_view kBanned = "2900Number is banned!";
constexpr std::string_view kReasonLabel = "0700Reason   : ";
constexpr std::string_view kAbortOrAddAnyway = "1404a[B]ort   [A]dd anyway";
constexpr int kBanRow = 16;
// What row 17 holds after the label's 11 columns: a longer reason (a ban
// file may hold 255 characters and more) would run on over the rows below,
// which the dialogue goes on to use.
constexpr std::size_t kReasonColumns = 80 - 11;

}  // namespace

std::optional<BanLine> warn_if_banned(CommandContext& context, std::string_view number) {
  if (context.bans == nullptr) return std::nullopt;
  std::optional<BanLine> ban;
  context.trap.run_step([&] { ban = context.bans->ban_for(context.list.path(), number); });
  if (!ban) return std::nullopt;
  std::string reason = ban->reason.empty() ? "matches " + ban->pattern : ban->reason;
  if (reason.size() > kReasonColumns) reason.resize(kReasonColumns);
  show_match(context.console, kBanRow, kBanned, {{kReasonLabel, reason}});
  return ban;
}

bool operator_adds_banned_number(Console& console) {
  write_centred_at(console, kPromptRow, kAbortOrAddAnyway);
  const char answer = read_choice(console, "BA");
  clear_rows(console, kBanRow, kBanRow + 1);
  return answer == 'A';
}

}  // namespace dg
