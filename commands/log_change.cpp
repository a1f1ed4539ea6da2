/*
 * Logs a change as one trap step, or does nothing without an enabled log.
 */
#include "commands/log_change.h"

namespace dg {

void log_change(CommandContext& context, std::string_view action, const PhoneRecord& record) {
  if (context.change_log == nullptr || !context.change_log->enabled()) return;
  context.trap.run_step([&] { context.change_log->record(action, record); });
}

}  // namespace dg
