#pragma once
// dialguard with arguments on Linux: the command line of cli/ on the real
// file system, standard output and standard error.

namespace dg {

// Runs the command line and returns its exit status. Ctrl-C, SIGHUP and
// SIGTERM only mark a stop, which the run obeys at the next record
// boundary; the same signal a second time ends the process at once.
int run_linux_command_line(int argc, char** argv);

}  // namespace dg
