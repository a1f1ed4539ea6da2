#pragma once
// Reading the command line: global options, the subcommand, its options
// and its operands. Options may stand anywhere after the subcommand; "--"
// ends them, so an operand may begin with a hyphen. Which options and how
// many operands a subcommand takes is its entry in cli/subcommands.h.
#include <string>
#include <vector>

#include "cli_run/invocation.h"

namespace dg {

// Reads args (the arguments after the program's name). Raises a usage
// CliFailure for an unknown option or subcommand, a missing or extra
// operand, an option without its value, or a value it does not take.
Invocation parse_arguments(const std::vector<std::string>& args);

}  // namespace dg
