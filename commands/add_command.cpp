#include "commands/add_command.h"

namespace dg {

// Not built yet: returns to the command loop at once.
void add_command(CommandContext&) {}

}  // namespace dg
