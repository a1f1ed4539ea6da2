#include "store/init_command.h"

namespace dg {

void init_command(CommandContext&) {}

}  // namespace dg
