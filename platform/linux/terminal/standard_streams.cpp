/*
 * Asks isatty about descriptors 1 and 2 afresh on each call, caching nothing.
 */
#include "platform/linux/terminal/standard_streams.h"

#include <unistd.h>

namespace dg {

bool standard_output_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool standard_error_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace dg
