#pragma once
// The Add command's duplicate scan.
#include <string_view>

#include "commands/command_context.h"

#include "store/list/phone_record.h"

namespace dg {

// kNoneFound: no record holds the number (the entry is stored unless one
// arrives before the append); kStore: one does, and the operator adds the
// entry all the same; kDrop: the operator drops it.
enum class DuplicateAnswer { kNoneFound, kStore, kDrop };

// Reads the list from its first record, as the repair of its end would
// leave it (PhoneList::ReadAs::kRepaired), and stops at the first record
// whose number equals number (same length, same bytes). Writes nothing
// while it scans. A match is asked about as ask_about_duplicate does. Every
// way out closes the list and leaves rows 18 to 20 blank; after kNoneFound
// the list's pass_end() is where the scan ended.
//
// Failures: each list operation is a step of the error trap; an Abort there
// leaves by CommandAbandoned (the command loop then closes the list).
DuplicateAnswer find_duplicate(CommandContext& context, std::string_view number);

// Shows record on rows 18 to 20 with "a[B]ort   [A]dd": B drops the new
// entry (kDrop), A stores it all the same (kStore); closes the list and
// blanks the rows after the answer.
DuplicateAnswer ask_about_duplicate(CommandContext& context, const PhoneRecord& record);

}  // namespace dg
