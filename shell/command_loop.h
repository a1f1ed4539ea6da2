#pragma once
// Start-up and the command loop: the program's flow of control.
#include "commands/command_context.h"

namespace dg {

// Hands "break off" to the command interpreter (an error there ends the run
// with the one-line report, the trap not yet being in force), puts the error
// trap in force and runs the command loop. Never returns: the run ends by
// ProgramExit (Quit, a break, a termination signal, an unhandled error).
[[noreturn]] void run_dialguard(CommandContext& context);

// Closes the list, redraws the main screen, reads one command and runs it,
// again and again.
[[noreturn]] void command_loop(CommandContext& context);

}  // namespace dg
