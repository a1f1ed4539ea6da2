/*
 * Declares the entry point that runs Check on the shared context.
 */
#pragma once
#include "commands/command_context.h"

namespace dg {

void check_command(CommandContext& context);

}  // namespace dg
