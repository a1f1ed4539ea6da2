#include "commands/ban_warning.h"

#include <string>

#include "base/error_table.h"
#include "commands/match_display.h"
#include "console/keyboard.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

constexpr std::string_view kBanned = "2900Number is banned!";
constexpr std::string_view kReasonLabel = "0700Reason   : ";
constexpr std::string_view kAbortOrAddAnyway = "1404a[B]ort   [A]dd anyway";
constexpr std::string_view kUnusableTag = "3101";
constexpr int kBanRow = 16;
constexpr int kNoticeRow = 23;
// What row 17 holds after the label's 11 columns: a longer reason (a ban
// file may hold 255 characters and more) would run on over the rows below,
// which the dialogue goes on to use.
constexpr std::size_t kReasonColumns = 80 - 11;
constexpr std::size_t kBandColumns = 79;

}  // namespace

std::optional<BanLine> BanWarning::warn_if_banned(std::string_view number) {
  if (context_.bans == nullptr) return std::nullopt;
  std::optional<BanLine> ban;
  try {
    ban = context_.bans->ban_for(context_.list.path(), number);
  } catch (const RaisedError& error) {
    tell_unusable(error.number());
    return std::nullopt;
  }
  if (!ban) return std::nullopt;
  std::string reason = ban->reason.empty() ? "matches " + ban->pattern : ban->reason;
  if (reason.size() > kReasonColumns) reason.resize(kReasonColumns);
  show_match(context_.console, kBanRow, kBanned, {{kReasonLabel, reason}});
  return ban;
}

// In the trap's colours on the trap's row, without its question: nothing
// waits for an answer.
void BanWarning::tell_unusable(int error_number) {
  if (unusable_told_) return;
  unusable_told_ = true;
  std::string notice = "Ban file unusable (" + std::string(error_condition(error_number)) +
                       "): number checked as if there were none";
  if (notice.size() > kBandColumns) notice.resize(kBandColumns);
  write_centred_at(context_.console, kNoticeRow, std::string(kUnusableTag) + notice);
}

bool operator_adds_banned_number(Console& console) {
  write_centred_at(console, kPromptRow, kAbortOrAddAnyway);
  const char answer = read_choice(console, "BA");
  clear_rows(console, kBanRow, kBanRow + 1);
  return answer == 'A';
}

}  // namespace dg
