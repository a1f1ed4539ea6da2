#pragma once
// What a command-line run works with, and the exit statuses it ends with.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host.h"
#include "platform/program_exit.h"
#include "platform/spreadsheet.h"
#include "platform/stop_signals.h"
#include "platform/system_facts.h"

namespace dg {

// What `dialguard door` asks for: the full screen over standard input and
// output to a BBS caller.
struct DoorRequest {
  bool utf8 = false;                     // --charset utf8; else code page 437
  std::optional<std::string> drop_file;  // DOOR.SYS or XTRN.DAT, when given
  std::optional<std::string> list_path;  // --list, else DIALGUARD_LIST
  std::optional<std::string> bans_path;  // --bans
  // --new-user: screen the caller the drop file names, rather than the
  // full screen; --digits: the number typed with any punctuation.
  bool new_user = false;
  bool digits = false;
  // --on-refused: the command and its arguments, placeholders unreplaced.
  std::vector<std::string> on_refused = {};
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
  // Where the two streams go and whether the locale's character set is
  // UTF-8: text from the list goes to a terminal only through the screen's
  // glyph table, and outside text is UTF-8 by default only in a UTF-8
  // locale. The locale is asked (and set up, the first time) only when
  // text needs it (cli_run/cli_text.h).
  bool out_is_terminal = false;
  bool err_is_terminal = false;
  std::function<bool()> locale_utf8 = [] { return true; };
  // DIALGUARD_LIST: the list when --list names none.
  std::optional<std::string> list_from_environment = {};
  // The list this run works on, once a CliList has named it: what the
  // change log must never be.
  std::string list_in_use = {};
  // The most rows an import appends in one write (tests make it small).
  std::size_t import_batch_rows = 32768;
  // The environment's settings (DIALGUARD_BANS, DIALGUARD_LOG,
  // DIALGUARD_NODE) and what the change log records; none: no settings
  // and no log.
  Host* host = nullptr;
  // Runs the door and returns its exit status; none: the door is not
  // available (the command line's tests).
  std::function<int(const DoorRequest&)> run_door = {};
  // Where export --format xlsx makes its workbooks; none: it cannot.
  Spreadsheets* spreadsheets = nullptr;
  // What doctor reads about files, users, the terminal and the print
  // queue; none: doctor cannot run.
  SystemFacts* system_facts = nullptr;
};

// Exit statuses, as grep has them: 0 and 1 answer the question a
// subcommand asks, 2 is trouble. Each value has a name for each meaning.
namespace cli_status {
inline constexpr int kDone = 0;                     // did all it was asked
inline constexpr int kFound = 0;                    // check: the number is on the list
inline constexpr int kNotFound = 1;                 // check: it is not
inline constexpr int kNoDuplicates = 0;             // dupes: no number is on the list twice
inline constexpr int kDuplicatesFound = 1;          // dupes: some are
inline constexpr int kNothingDone = 1;              // add of a number on the list, ban of a pattern the file
                                                    // holds, remove, edit or unban matching nothing
inline constexpr int kSomeSkipped = 1;              // import: rows were left out
inline constexpr int kSomethingToMend = 1;          // doctor: it found something
inline constexpr int kTrouble = 2;                  // any error or a usage mistake
inline constexpr int kBanned = 3;                   // check: the number is banned; add, import: refused as banned
inline constexpr int kBreak = exit_status::kBreak;  // stopped by Ctrl-C; 128 + n for signal n
}  // namespace cli_status

}  // namespace dg
