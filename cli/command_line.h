#pragma once
// DIALGUARD as a quiet command-line tool for scripts and BBS events: the
// subcommands of cli/subcommand_table.cpp on the phone list and the ban
// file. main() hands every run with arguments here; with none it starts
// the full screen.
#include "cli_run/cli_environment.h"

namespace dg {

// Runs the command line (argv[0] is the program's name) and returns the
// exit status. Never throws: every failure is a message on err and status 2.
int run_command_line(int argc, char** argv, CliEnvironment& environment);

}  // namespace dg
