#include "app/door_main.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/door_caller.h"
#include "app/door_host.h"
#include "app/full_screen_run.h"
#include "cli_run/cli_failure.h"
#include "platform/linux/process/posix_host.h"
#include "platform/linux/terminal/door_screen_size.h"
#include "platform/linux/terminal/door_terminal.h"
#include "platform/linux/terminal/terminal_size.h"
#include "platform/program_exit.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

constexpr const char* kIdleVariable = "DIALGUARD_IDLE_MINUTES";
constexpr double kDefaultIdleMinutes = 10;

// DIALGUARD_IDLE_MINUTES: minutes without a key before the door leaves (a
// fraction is taken); 0 never. Raises a CliFailure for anything else.
std::chrono::milliseconds idle_limit(Host& host) {
  const std::optional<std::string> text = host.variable(kIdleVariable);
  if (!text || text->empty()) return std::chrono::minutes(static_cast<int>(kDefaultIdleMinutes));
  char* end = nullptr;
  const double minutes = std::strtod(text->c_str(), &end);
  if (end == text->c_str() || *end != '\0' || !std::isfinite(minutes) || minutes < 0 || minutes > 1e6) {
    throw trouble(std::string(kIdleVariable) + ": not a number of minutes: " + *text);
  }
  return std::chrono::milliseconds(static_cast<long long>(minutes * 60000));
}

// The door works on DGLIST.DAT in the list's folder, as the full screen
// does in the current directory.
void enter_list_folder(const std::optional<std::string>& list_path) {
  if (!list_path) return;
  const std::size_t slash = list_path->find_last_of('/');
  if (slash == std::string::npos) return;
  const std::string folder = slash == 0 ? "/" : list_path->substr(0, slash);
  if (chdir(folder.c_str()) != 0) throw trouble("door: cannot enter the list's folder: " + folder);
}

}  // namespace

int run_door_mode(const DoorRequest& request, FileSystem& files, PosixStopSignals& signals) {
  PosixHost posix_host;
  const DoorCaller caller = request.drop_file ? read_door_caller(files, *request.drop_file) : DoorCaller{};
  DoorSettings settings;
  settings.charset = request.utf8 ? DoorCharset::kUtf8 : DoorCharset::kCp437;
  settings.idle_limit = idle_limit(posix_host);
  const ScreenSize size = door_screen_size(standard_terminal_size(), caller.screen_rows);
  if (const std::optional<std::string> problem = terminal_size_problem(size.rows, size.columns)) {
    const std::string line = *problem + "\r\n";
    const ssize_t written = write(STDOUT_FILENO, line.data(), line.size());
    (void)written;
    return exit_status::kUnhandledError;
  }
  settings.rows = size.rows > kScreenRows ? kScreenRows : size.rows;
  if (caller.seconds_left) {
    settings.session_end =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(*caller.seconds_left, 0L));
  }
  enter_list_folder(request.list_path);
  signals.own_terminal();
  DropFileHost host(posix_host, caller.node, caller.user);
  DoorTerminal terminal(settings);
  return run_full_screen(FullScreenWiring{terminal, signals, host, request.bans_path});
}

}  // namespace dg
