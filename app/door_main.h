#pragma once
// `dialguard door`: the full screen for a BBS caller on standard input and
// output, started from the command line.
#include "cli/command_line.h"
#include "platform/file_system.h"
#include "platform/linux/process/posix_stop_signals.h"

namespace dg {

// Reads the drop file and the settings first: a mistake there (status 2)
// or a screen under 80 x 24 (status 1) is a refusal (app/door_refusal.h)
// before any screen is drawn. Then runs the full screen and returns its
// exit status. Nothing is written to standard error.
int run_door_mode(const DoorRequest& request, FileSystem& files, PosixStopSignals& signals);

}  // namespace dg
