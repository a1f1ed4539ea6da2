#pragma once
// A full-screen change (Add, Init) told to the change log, where there is
// one (store/list/change_log.h).
//
// Failures: the log's write is a step of the error trap; Retry writes the
// line again, Abort leaves by CommandAbandoned with the change made.
#include <string_view>

#include "commands/command_context.h"
#include "store/list/phone_record.h"

namespace dg {

void log_change(CommandContext& context, std::string_view action, const PhoneRecord& record);

}  // namespace dg
