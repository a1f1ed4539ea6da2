#pragma once
// A door that cannot serve its caller says so where the caller looks: its
// words from the top of their screen (one line, or more where the words
// are longer than 80 columns), which stay until they press a key or
// kRefusalShown passes (a BBS redraws its menu the moment the door ends,
// and keeps only the exit status), and the sysop's words in the change log
// (DIALGUARD_LOG) or, when there is none, the system log. Nothing goes to
// standard error, which a BBS may show the caller.
#include <chrono>
#include <string>

#include "platform/file_system.h"
#include "platform/host.h"
#include "platform/linux/terminal/door_terminal.h"
#include "platform/stop_signals.h"

namespace dg {

inline constexpr std::chrono::seconds kRefusalShown{10};

// The line the sysop reads: into the change log as a "door" line, else the
// system log. Raises nothing: a log that cannot be written is passed over.
void log_door_message(FileSystem& files, Host& host, const std::string& message);

// Shows caller_line (a narrow screen's refusal no wider than that screen)
// and waits as above; a hang-up or a stop signal ends the
// wait at once. Raises nothing.
void show_refusal(const DoorSettings& settings, StopSignals& signals, const std::string& caller_line);

}  // namespace dg
