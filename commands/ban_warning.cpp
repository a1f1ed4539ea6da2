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

}  // namespace

std::optional<BanLine> warn_if_banned(CommandContext& context, std::string_view number) {
  if (context.bans == nullptr) return std::nullopt;
  std::optional<BanLine> ban;
  context.trap.run_step([&] { ban = context.bans->ban_for(context.list.path(), number); });
  if (!ban) return std::nullopt;
  const std::string reason = ban->reason.empty() ? "matches " + ban->pattern : ban->reason;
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
