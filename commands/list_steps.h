#pragma once
// The phone list's reading pattern with every operation run as one step of
// the error trap: a failure shows its message and Retry repeats exactly the
// operation that failed (for a record, the one field that failed).
//
// Failures: no error comes out of these; the trap shows it and either runs
// the operation again (Retry) or leaves by CommandAbandoned (Abort), with
// the list as the failed operation left it.
#include "commands/command_context.h"
#include "store/list/phone_record.h"
#include "store/list/record_filter.h"

namespace dg {

void open_list_step(CommandContext& context, PhoneList::ReadAs as = PhoneList::ReadAs::kStored);
bool list_at_end_step(CommandContext& context);
// Reads the next record into record, reusing its texts' storage.
void read_record_steps(CommandContext& context, PhoneRecord& record);
void close_list_step(CommandContext& context);

// One turn of a scan for the records filter accepts, after list_at_end_step
// answered false (PhoneList::next_match, each field read a step of the
// trap): passed_over() is called once for the records refused in the turn,
// before anything after them can fail. True when record holds an accepted
// record; false when the scan goes on at the end test.
template <class PassedOver>
bool read_next_match_steps(CommandContext& context, const RecordFilter& filter, PhoneRecord& record,
                           PassedOver&& passed_over) {
  const PhoneList::Match match = context.list.next_match(filter, record, context.trap);
  if (match.passed_over != 0) passed_over();
  return match.found;
}

}  // namespace dg
