#pragma once
// DIALGUARD as a quiet command-line tool for scripts and BBS events:
// check, add, export, import and dupes on the phone list. main() hands
// every run with arguments here; with none it starts the full screen.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/file_system.h"
#include "platform/host.h"
#include "platform/stop_signals.h"

namespace dg {

// What `dialguard door` asks for: the full screen over standard input and
// output to a BBS caller.
struct DoorRequest {
  bool utf8 = false;                     // --charset utf8; else code page 437
  std::optional<std::string> drop_file;  // DOOR.SYS or XTRN.DAT, when given
  std::optional<std::string> list_path;  // --list, else DIALGUARD_LIST
  std::optional<std::string> bans_path;  // --bans
};

// What a command-line run works with: the file system (the list, an import
// file, standard input) and the two output streams.
struct CliEnvironment {
  FileSystem& files;
  std::ostream& out;
  std::ostream& err;
  // How long a lock held by another process is waited for before the run
  // fails (tests shorten it).
  std::chrono::milliseconds lock_wait_limit{5000};
  // Where Ctrl-C, SIGHUP and SIGTERM only mark the request, the run stops at
  // the next record boundary (nothing is ever left half written); none:
  // the signals act as they always do.
  StopSignals* stop_signals = nullptr;
  // Where the two streams go and what the locale's character set is: text
  // from the list goes to a terminal only through the screen's glyph table,
  // and outside text is UTF-8 by default only in a UTF-8 locale.
  bool out_is_terminal = false;
  bool err_is_terminal = false;
  bool locale_utf8 = true;
  // DIALGUARD_LIST: the list when --list names none.
  std::optional<std::string> list_from_environment = {};
  // The most rows an import appends in one write (tests make it small).
  std::size_t import_batch_rows = 32768;
  // The environment's settings (DIALGUARD_BANS, DIALGUARD_LOG,
  // DIALGUARD_NODE) and what the change log records; none: no settings
  // and no log.
  Host* host = nullptr;
  // Runs the door and returns its exit status; none: the door is not
  // available (the command line's tests).
  std::function<int(const DoorRequest&)> run_door = {};
};

// Exit statuses, as grep has them.
namespace cli_status {
inline constexpr int kYes = 0;      // done; check found, dupes found none
inline constexpr int kNo = 1;       // check found none, add refused, dupes found some
inline constexpr int kTrouble = 2;  // any error or a usage mistake
inline constexpr int kBanned = 3;   // check: the number is banned; add, import: refused as banned
inline constexpr int kBreak = 130;  // stopped by Ctrl-C; 128 + n for signal n
}  // namespace cli_status

// Runs the command line (argv[0] is the program's name) and returns the
// exit status. Never throws: every failure is a message on err and status 2.
int run_command_line(int argc, char** argv, CliEnvironment& environment);

}  // namespace dg
