#include "app/door_main.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/door_caller.h"
#include "app/door_host.h"
#include "app/door_new_user.h"
#include "app/door_refusal.h"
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

// Why the door does not start: the status, the line the caller sees and
// the line the sysop's log gets.
struct DoorRefused {
  int status;
  std::string caller_line;
  std::string log_line;
};

// DIALGUARD_IDLE_MINUTES: minutes without a key before the door leaves (a
// fraction is taken); 0 never. Raises a CliFailure for anything else.
std::chrono::milliseconds idle_limit(Host& host) {
  const std::optional<std::string> text = host.variable(kIdleVariable);
  // An empty value counts as unset and gives the ten-minute default, not zero.
  if (!text || text->empty()) return std::chrono::minutes(static_cast<int>(kDefaultIdleMinutes));
  char* end = nullptr;
  const double minutes = std::strtod(text->c_str(), &end);
  // The whole text must be consumed: "5 min" stops at the blank and is refused. strtod also
  // accepts "inf" and "nan", hence isfinite.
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
  // For "/DGLIST.DAT" the part before the slash is empty, so the root is named outright.
  const std::string folder = slash == 0 ? "/" : list_path->substr(0, slash);
  if (chdir(folder.c_str()) != 0) throw trouble("door: cannot enter the list's folder: " + folder);
}

// The screen's size as the settings need it; a screen under 80 x 24 is
// refused in words that fit a 40-column one.
void fit_screen(DoorSettings& settings, const DoorCaller& caller) {
  // On a telnet socket of its own the door's standard streams are not the
  // caller's: only the drop file knows the screen.
  const std::optional<ScreenSize> terminal =
      settings.line == DoorLine::kTelnet ? std::nullopt : standard_terminal_size();
  const ScreenSize size = door_screen_size(terminal, caller.screen_rows);
  settings.rows = std::clamp(size.rows, 1, kScreenRows);
  if (const std::optional<std::string> problem = terminal_size_problem(size.rows, size.columns)) {
    throw DoorRefused{
        exit_status::kUnhandledError,
        "This needs 80 x 24; yours is " + std::to_string(size.columns) + " x " + std::to_string(size.rows),
        *problem};
  }
}

// The caller and the settings of the run, from the drop file and the
// environment; the caller is read first, so that a later refusal is logged
// with the node. Raises DoorRefused, CliFailure or RaisedError.
void prepare(const DoorRequest& request, FileSystem& files, Host& host, DoorCaller& caller,
             DoorSettings& settings) {
  if (request.drop_file) caller = read_door_caller(files, *request.drop_file);
  if (caller.telnet_socket) {
    settings.line = DoorLine::kTelnet;
    settings.input_fd = settings.output_fd = *caller.telnet_socket;
  }
  settings.idle_limit = idle_limit(host);
  fit_screen(settings, caller);
  if (caller.seconds_left) {
    settings.session_end =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::max(*caller.seconds_left, 0L));
  }
  enter_list_folder(request.list_path);
}

int refuse(const DoorRequest& request, const DoorRefused& refused, const DoorSettings& settings, FileSystem& files,
           Host& posix_host, const DoorCaller& caller, PosixStopSignals& signals) {
  DropFileHost host(posix_host, caller.node, caller.user);
  log_door_message(files, host, refused.log_line);
  signals.own_caller_line();
  show_refusal(settings, signals, refused.caller_line);
  // A new caller the door could not screen is not let in.
  if (request.new_user) run_on_refused_command(request, caller, files, host);
  return refused.status;
}

}  // namespace

int run_door_mode(const DoorRequest& request, FileSystem& files, PosixStopSignals& signals) {
  PosixHost posix_host;
  DoorSettings settings;
  settings.charset = request.utf8 ? DoorCharset::kUtf8 : DoorCharset::kCp437;
  settings.stop_signals = &signals;
  DoorCaller caller;
  try {
    prepare(request, files, posix_host, caller, settings);
  } catch (const DoorRefused& refused) {
    return refuse(request, refused, settings, files, posix_host, caller, signals);
  } catch (const CliFailure& failure) {
    const DoorRefused refused{failure.status(), failure.message(), failure.message()};
    return refuse(request, refused, settings, files, posix_host, caller, signals);
  } catch (const RaisedError& error) {
    const CliFailure failure = error_failure(error);
    const DoorRefused refused{failure.status(), failure.message(), failure.message()};
    return refuse(request, refused, settings, files, posix_host, caller, signals);
  }
  signals.own_caller_line();
  if (request.new_user) return run_new_user_door(request, caller, settings, files, posix_host, signals);
  DropFileHost host(posix_host, caller.node, caller.user);
  DoorTerminal terminal(settings);
  FullScreenWiring wiring{terminal, signals, host, request.bans_path};
  wiring.report_failure = [&files, &host](const std::string& message) { log_door_message(files, host, message); };
  return run_full_screen(wiring);
}

}  // namespace dg
