/*
 * Entry point for listing the phone records on screen or printer.
 */
#pragma once
#include "commands/command_context.h"

namespace dg {

void view_command(CommandContext& context);

}  // namespace dg
