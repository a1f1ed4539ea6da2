/*
 * Declares the entry point that runs Find on the shared context.
 */
#pragma once
#include "commands/command_context.h"

namespace dg {

void find_entries_command(CommandContext& context);

}  // namespace dg
