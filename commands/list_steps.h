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
#include "store/record_filter.h"

namespace dg {

void open_list_step(CommandContext& context);
bool list_at_end_step(CommandContext& context);
// Reads the next record into record, reusing its texts' storage.
void read_record_steps(CommandContext& context, PhoneRecord& record);
void close_list_step(CommandContext& context);

// One turn of a scan for the records filter accepts, after list_at_end_step
// answered false: the records that lie wholly in the read buffer and are
// refused are passed over at once, and passed_over() is called once for
// them; when the next record does not lie wholly in the buffer it is read
// field by field (each field a step) and passed_over() called if it is
// refused. True when record holds an accepted record; false when the scan
// goes on at the end test.
template <class PassedOver>
bool read_next_match_steps(CommandContext& context, const RecordFilter& filter, PhoneRecord& record,
                           PassedOver&& passed_over) {
  const PhoneList::BufferedScan scan = context.list.scan_buffered(filter, record);
  if (scan.passed_over != 0) passed_over();
  if (scan.found) return true;
  if (scan.passed_over != 0) return false;
  read_record_steps(context, record);
  if (filter.accepts(record)) return true;
  passed_over();
  return false;
}

}  // namespace dg
