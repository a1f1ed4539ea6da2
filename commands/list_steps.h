#pragma once
// The phone list's reading pattern with every operation run as one step of
// the error trap: a failure shows its message and Retry repeats exactly the
// operation that failed (for a record, the one field that failed).
//
// Failures: no error comes out of these; the trap shows it and either runs
// the operation again (Retry) or leaves by CommandAbandoned (Abort), with
// the list as the failed operation left it.
#include "commands/command_context.h"
#include "store/phone_record.h"

namespace dg {

void open_list_step(CommandContext& context);
bool list_at_end_step(CommandContext& context);
// Reads the next record into record, reusing its texts' storage.
void read_record_steps(CommandContext& context, PhoneRecord& record);
// Reads the next record for a scan for one number: true when its number is
// the same (same length, same bytes, nothing trimmed, letter case counts),
// and record then holds it. A record that does not match is not copied.
bool read_record_matching_steps(CommandContext& context, PhoneRecord& record, std::string_view number);
void close_list_step(CommandContext& context);

}  // namespace dg
