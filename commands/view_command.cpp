#include "commands/view_command.h"

namespace dg {

// Not built yet: returns to the command loop at once.
void view_command(CommandContext&) {}

}  // namespace dg
