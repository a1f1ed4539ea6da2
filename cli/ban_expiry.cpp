#include "cli/ban_expiry.h"

#include "store/bans/ban_file_dates.h"

namespace dg {

namespace {

constexpr long kLongestDays = 36525;

// 2027-01-31T18:00:00+0100 as 20270131T180000+0100: only the date's
// dashes and the time's colons go, never an offset's sign.
std::string without_separators(std::string_view text) {
  std::string out(text);
  if (out.size() >= 10 && out[4] == '-' && out[7] == '-') {
    out.erase(7, 1);
    out.erase(4, 1);
  }
  if (out.size() >= 15 && (out[8] == 'T' || out[8] == 't') && out[11] == ':' && out[14] == ':') {
    out.erase(14, 1);
    out.erase(11, 1);
  }
  return out;
}

}  // namespace

std::optional<BanClock::time_point> ban_expiry_from(std::string_view text, BanClock::time_point now) {
  if (text.size() >= 2 && text.size() <= 6 && (text.back() == 'd' || text.back() == 'D')) {
    long days = 0;
    for (char c : text.substr(0, text.size() - 1)) {
      if (c < '0' || c > '9') return std::nullopt;
      days = days * 10 + (c - '0');
    }
    // Beyond a century the clock's range is near: no ban needs longer.
    if (days == 0 || days > kLongestDays) return std::nullopt;
    return now + std::chrono::hours(24 * days);
  }
  return parse_ban_date(without_separators(text));
}

}  // namespace dg
