#include "commands/list_steps.h"

namespace dg {

// The lambdas capture at most two references, so building the step costs
// no allocation: a scan of a long list stays free of per-record garbage.

void open_list_step(CommandContext& context, PhoneList::ReadAs as) {
  PhoneList& list = context.list;
  context.trap.run_step([&list, as] { list.open_list_for_reading(as); });
}

bool list_at_end_step(CommandContext& context) {
  PhoneList& list = context.list;
  bool at_end = false;
  context.trap.run([&list, &at_end] { at_end = list.list_at_end(); });
  return at_end;
}

void read_record_steps(CommandContext& context, PhoneRecord& record) {
  context.list.read_record(record, context.trap);
}

void close_list_step(CommandContext& context) {
  PhoneList& list = context.list;
  context.trap.run_step([&list] { list.close_list(); });
}

}  // namespace dg
