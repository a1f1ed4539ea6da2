#pragma once
// `dialguard door --new-user DROPFILE`: screening a caller the BBS has just
// signed up (commands/new_caller_check.h) in place of the full screen.
//
// Status 0 when the caller was added, 1 when the number is on the list, 3
// when it is banned, 128 + n after signal n (129: the caller hung up), 130
// after the break; the caller's time or the idle limit running out is 129
// as a hang-up is (no number was given); 2 when the caller cannot be
// screened (the list or the ban file cannot be read, names the list cannot
// hold). Whenever the caller is not added, the request's --on-refused
// command runs, with the caller's fields put in (bbs/caller_placeholders.h).
// The answer stays on the caller's screen until a key or kRefusalShown.
// Nothing is written to standard error: problems go to the change log or
// the system log.
#include "app/door_caller.h"
#include "cli/command_line.h"
#include "platform/file_system.h"
#include "platform/host.h"
#include "platform/linux/process/posix_stop_signals.h"
#include "platform/linux/terminal/door_terminal.h"

namespace dg {

// Runs the request's --on-refused command for caller (when it has one) and
// waits for it as the screening does: for a refusal before the screening.
void run_on_refused_command(const DoorRequest& request, const DoorCaller& caller, FileSystem& files, Host& host);

int run_new_user_door(const DoorRequest& request, const DoorCaller& caller, const DoorSettings& settings,
                      FileSystem& files, Host& host, PosixStopSignals& signals);

}  // namespace dg
