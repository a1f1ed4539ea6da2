#pragma once
// `dialguard door`: the full screen for a BBS caller on standard input and
// output, started from the command line.
#include "cli/command_line.h"
#include "platform/file_system.h"
#include "platform/linux/process/posix_stop_signals.h"

namespace dg {

// Reads the drop file and the settings first, so that a mistake there is a
// command-line message (status 2) before anything is sent to the caller; a
// screen too small gets the console's message on standard output (status
// 1). Then runs the full screen and returns its exit status.
int run_door_mode(const DoorRequest& request, FileSystem& files, PosixStopSignals& signals);

}  // namespace dg
