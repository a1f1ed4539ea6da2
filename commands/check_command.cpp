#include "commands/check_command.h"

namespace dg {

// Not built yet: returns to the command loop at once.
void check_command(CommandContext&) {}

}  // namespace dg
