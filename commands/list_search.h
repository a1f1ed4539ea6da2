#pragma once
// The scan that Check and Find share: the list read from its top, a
// "Searching..." band for each record that does not match, each match
// shown until the operator quits, and "End of Search." at the end. Records
// that do not match and lie wholly in the read buffer are passed over in
// bulk, with one band for the run of them: the screen is the same, since a
// band written over itself changes nothing.
//
// Failures: none of its own; a failed list operation goes through the
// error trap (see list_steps.h), which may leave by CommandAbandoned.
#include "commands/command_context.h"
#include "store/list/phone_record.h"
#include "store/list/record_filter.h"

namespace dg {

// Shows one match; true when the operator continues the search.
using ShowMatch = bool (*)(Console& console, const PhoneRecord& record);

// Opens the list and scans it to its end, or until show_match says stop;
// in that case the list is left open (the command loop closes it at its
// top). At the end: "End of Search." on row 20, the list closed, any key.
void search_list(CommandContext& context, const RecordFilter& filter, ShowMatch show_match);

}  // namespace dg
