#pragma once
#include "commands/command_context.h"

namespace dg {

// Starts a new phone list holding the sysop's own entry, after a warning
// and a yes-or-no question.
void init_command(CommandContext& context);

}  // namespace dg
