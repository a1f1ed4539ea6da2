#pragma once
// The dates of the ban file's t= and e= fields, in the form a BBS writes
// them: YYYYMMDDThhmmss, optionally followed by +hhmm or -hhmm (or Z) for
// the offset from UTC; or the date YYYYMMDD alone, which is its first
// second. A date without an offset is local time.
#include <optional>
#include <string>
#include <string_view>

#include "store/bans/ban_patterns.h"

namespace dg {

// The moment text names; nothing when it is not a date in that form (or
// names no real day or time).
std::optional<BanClock::time_point> parse_ban_date(std::string_view text);

// when as local time with its offset ("20261226T023700+0000"), to the
// second.
std::string ban_date_text(BanClock::time_point when);

}  // namespace dg
