#pragma once
// The Add command's duplicate scan.
#include <string_view>

#include "commands/command_context.h"

namespace dg {

enum class DuplicateAnswer { kStore, kDrop };

// Reads the list from its first record and stops at the first record whose
// number equals number (same length, same bytes). Writes nothing while it
// scans. A match is shown on rows 18 to 20 with "a[B]ort   [A]dd": B drops
// the new entry, A stores it all the same; no match stores it. Every way
// out closes the list and leaves rows 18 to 20 blank.
//
// Failures: each list operation is a step of the error trap; an Abort there
// leaves by CommandAbandoned (the command loop then closes the list).
DuplicateAnswer find_duplicate(CommandContext& context, std::string_view number);

}  // namespace dg
