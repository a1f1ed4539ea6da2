#pragma once
// The full-screen Check and Add when the number typed is banned (the ban
// file, store/ban_file.h): a warning in the duplicate warning's style on
// rows 16 and 17, which neither dialogue uses, before the list is scanned.
// Without a ban file, or with no ban that matches, nothing is drawn.
//
// Failures: reading the ban file is a step of the error trap, which may
// leave by CommandAbandoned.
#include <optional>
#include <string_view>

#include "commands/command_context.h"
#include "store/ban_patterns.h"

namespace dg {

// Looks number up; when a line bans it, shows the warning (the reason, or
// the pattern where the line gives none) and answers the line.
std::optional<BanLine> warn_if_banned(CommandContext& context, std::string_view number);

// Add's question under the warning, "a[B]ort   [A]dd anyway": true for A.
// Either way the warning's rows are blank again afterwards.
bool operator_adds_banned_number(Console& console);

}  // namespace dg
