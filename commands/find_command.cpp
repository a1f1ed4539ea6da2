#include "commands/find_command.h"

namespace dg {

// Not built yet: returns to the command loop at once.
void find_command(CommandContext&) {}

}  // namespace dg
