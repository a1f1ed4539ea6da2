#pragma once
// The scan that Check and Find share: the list read from its top, a
// "Searching..." band for each record that does not match, each match
// shown until the operator quits, and "End of Search." at the end.
//
// Failures: none of its own; a failed list operation goes through the
// error trap (see list_steps.h), which may leave by CommandAbandoned.
#include <functional>

#include "commands/command_context.h"
#include "store/phone_record.h"

namespace dg {

// Reads the next record into record (reusing its texts' storage); true
// when it is a match.
using ReadNextMatch = std::function<bool(PhoneRecord& record)>;

// Shows one match; true when the operator continues the search.
using ShowMatch = bool (*)(Console& console, const PhoneRecord& record);

// Opens the list and scans it to its end, or until show_match says stop;
// in that case the list is left open (the command loop closes it at its
// top). At the end: "End of Search." on row 20, the list closed, any key.
void search_list(CommandContext& context, const ReadNextMatch& read_next_match, ShowMatch show_match);

}  // namespace dg
