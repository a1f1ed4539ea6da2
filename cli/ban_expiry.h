#pragma once
// ban --expires: when the new line stops banning, as the sysop writes it.
#include <optional>
#include <string>
#include <string_view>

#include "store/bans/ban_patterns.h"

namespace dg {

// "30d" (that many days from now), or a date as the ban file writes it
// (YYYYMMDD, YYYYMMDDThhmmss with an optional +hhmm/-hhmm/Z), or with the
// dashes and colons people type (2027-01-31, 2027-01-31T18:00:00). Nothing
// for any other text.
std::optional<BanClock::time_point> ban_expiry_from(std::string_view text, BanClock::time_point now);

}  // namespace dg
