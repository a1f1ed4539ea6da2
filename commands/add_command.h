/*
 * Declares the entry point that runs Add on the shared context.
 */
#pragma once
#include "commands/command_context.h"

namespace dg {

void add_command(CommandContext& context);

}  // namespace dg
