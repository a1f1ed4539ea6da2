#include "app/door_new_user.h"

#include <chrono>
#include <optional>
#include <string>

#include "app/door_host.h"
#include "app/door_refusal.h"
#include "bbs/caller_placeholders.h"
#include "cli_run/cli_failure.h"
#include "commands/lock_wait_notice.h"
#include "commands/new_caller_check.h"
#include "console/console.h"
#include "interchange/entry_rules.h"
#include "interchange/text_encoding.h"
#include "platform/linux/process/detached_command.h"
#include "platform/program_exit.h"
#include "platform/raised_error.h"
#include "platform/step_runner.h"
#include "store/bans/ban_file.h"
#include "store/list/change_log.h"
#include "store/list/phone_list.h"

namespace dg {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAdded = 0;
constexpr int kOnTheList = 1;
constexpr int kCannotScreen = 2;
constexpr int kBanned = 3;
constexpr int kNoAnswer = 128 + 1;  // as a hang-up: the caller gave no number
// How long the door waits for the sysop's command before it leaves it
// running and ends.
constexpr auto kCommandWait = std::chrono::seconds(30);
constexpr int kWaitSliceMs = 100;

// A drop file's text in the list's bytes: UTF-8 where it is UTF-8, else its
// bytes as code page 437 (as DOS BBSes write them); nothing when the list
// cannot hold it.
std::optional<std::string> list_text(const std::optional<std::string>& text) {
  std::string out;
  if (!entered_to_list(text.value_or(""), TextEncoding::kUtf8, out)) return out;
  if (!entered_to_list(text.value_or(""), TextEncoding::kCp437, out)) return out;
  return std::nullopt;
}

int status_of(NewCallerAnswer answer) {
  switch (answer) {
    case NewCallerAnswer::kAdded: return kAdded;
    case NewCallerAnswer::kOnTheList: return kOnTheList;
    case NewCallerAnswer::kBanned: return kBanned;
  }
  return kCannotScreen;
}

// The answer stays in view until a key, kRefusalShown, or a stop request.
void leave_answer_in_view(Console& console, DoorTerminal& terminal, StopSignals& signals) {
  console.present();
  const Clock::time_point until = Clock::now() + kRefusalShown;
  while (Clock::now() < until && !signals.any_request()) {
    if (terminal.read_key(kWaitSliceMs)) return;
  }
}

struct Screening {
  int status = kCannotScreen;
  std::string problem;  // for the log, when the caller could not be screened
};

Screening screen_caller(const DoorRequest& request, const PhoneRecord& names, Console& console, FileSystem& files,
                        Host& host) {
  Screening screening;
  try {
    PhoneList list(files);
    // Another node's lock is waited for as at the full screen: the notice
    // on row 24, and a hang-up ends the wait.
    LockWaitNotice lock_wait_notice(console);
    list.set_lock_wait_watcher(&lock_wait_notice);
    const BanFile bans(files, request.bans_path ? request.bans_path : host.variable(kBansVariable));
    ChangeLog change_log(files, host);
    change_log.keep_off(list.path());
    StepsAsOne steps;
    NewCallerCheck check{console, list, &bans, &change_log, steps};
    const NumberEntry entry = request.digits ? NumberEntry::kTenDigits : NumberEntry::kTenCharacters;
    screening.status = status_of(check_new_caller(check, names.real_name, names.handle, entry));
  } catch (const SessionTimeUp&) {
    screening.status = kNoAnswer;
  } catch (const RaisedError& error) {
    screening.problem = error_failure(error).message();
    show_screening_unavailable(console);
  }
  return screening;
}

// Starts the sysop's command for a caller who was not added; a command
// that does not start is logged.
std::optional<DetachedCommand> start_on_refused(const DoorRequest& request, const DoorCaller& caller,
                                                FileSystem& files, Host& host) {
  if (request.on_refused.empty()) return std::nullopt;
  const CallerFields fields{caller.handle.value_or(caller.user.value_or("")), caller.user.value_or(""),
                            caller.node.value_or("")};
  std::optional<DetachedCommand> command(std::in_place, with_caller_fields(request.on_refused, fields));
  if (!command->failure().empty()) {
    log_door_message(files, host,
                     "dialguard: door --on-refused: " + request.on_refused.front() + ": " + command->failure());
  }
  return command;
}

void finish_on_refused(std::optional<DetachedCommand>& command, const DoorRequest& request, FileSystem& files,
                       Host& host) {
  if (!command || !command->failure().empty()) return;
  const std::optional<int> status = command->wait(kCommandWait);
  if (status == 0) return;
  log_door_message(files, host,
                   "dialguard: door --on-refused: " + request.on_refused.front() +
                       (status ? " ended with status " + std::to_string(*status) : " still runs; left running"));
}

}  // namespace

void run_on_refused_command(const DoorRequest& request, const DoorCaller& caller, FileSystem& files, Host& host) {
  std::optional<DetachedCommand> command = start_on_refused(request, caller, files, host);
  finish_on_refused(command, request, files, host);
}

int run_new_user_door(const DoorRequest& request, const DoorCaller& caller, const DoorSettings& settings,
                      FileSystem& files, Host& posix_host, PosixStopSignals& signals) {
  DropFileHost host(posix_host, caller.node, caller.user);
  const std::optional<std::string> real_name = list_text(caller.user);
  const std::optional<std::string> handle = list_text(caller.handle ? caller.handle : caller.user);
  const PhoneRecord names{std::string(kPhoneNumberLength, '0'), real_name.value_or(""), handle.value_or("")};
  if (!real_name || !handle || record_refusal(names)) {
    const std::string message = "dialguard: door: " + request.drop_file.value_or("") +
                                ": the caller's real name or handle cannot be stored in the list";
    log_door_message(files, host, message);
    std::optional<DetachedCommand> command = start_on_refused(request, caller, files, host);
    show_refusal(settings, signals, "Sorry: new callers cannot be checked just now.");
    finish_on_refused(command, request, files, host);
    return kCannotScreen;
  }
  Screening screening;
  std::optional<DetachedCommand> command;
  {
    DoorTerminal terminal(settings);
    Console console(terminal, signals);
    try {
      screening = screen_caller(request, names, console, files, host);
    } catch (const ProgramExit& exit) {
      screening.status = exit.status();  // a hang-up, a termination signal or the break
    }
    if (!screening.problem.empty()) log_door_message(files, host, screening.problem);
    if (screening.status != kAdded) command = start_on_refused(request, caller, files, host);
    if (!signals.any_request()) leave_answer_in_view(console, terminal, signals);
    terminal.shutdown(console.cells(), console.cursor_row(), console.cursor_column());
  }
  finish_on_refused(command, request, files, host);
  return screening.status;
}

}  // namespace dg
