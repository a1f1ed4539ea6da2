#include "cli_run/cli_bans.h"

#include "cli_run/cli_failure.h"
#include "cli_run/cli_text.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

std::optional<std::string> named_ban_file(CliEnvironment& environment, const Invocation& invocation) {
  if (invocation.bans_path) return invocation.bans_path;
  if (environment.host == nullptr) return std::nullopt;
  return environment.host->variable(kBansVariable);
}

std::string shown(std::string path) {
  if (path.rfind("./", 0) == 0) path.erase(0, 2);
  return path;
}

}  // namespace

CliBans::CliBans(CliEnvironment& environment, const Invocation& invocation, const std::string& list_path)
    : environment_(environment),
      file_(environment.files, named_ban_file(environment, invocation)),
      err_form_(cli_text(invocation, environment).err) {
  path_ = shown(file_.path_for_list(list_path));
}

template <typename Work>
auto CliBans::run(Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const RaisedError& error) {
    if (error.number() == error_number::kDeviceTimeout) {
      throw file_failure(path_, error, lock_wait_detail("the ban file", environment_.lock_wait_limit));
    }
    throw file_failure(path_, error);
  }
}

std::optional<BanLine> CliBans::ban_for(std::string_view number) {
  return run([&] { return file_.ban_for(path_, number); });
}

std::vector<BanLine> CliBans::lines() {
  return run([&] { return file_.read_lines(path_); });
}

std::optional<std::string> CliBans::add_line(std::string_view pattern, std::string_view reason) {
  StopsLockWaits stops_waiting(environment_.stop_signals);
  return run([&] { return file_.add_line(path_, pattern, reason, environment_.lock_wait_limit, &stops_waiting); });
}

std::vector<BanLine> CliBans::remove_lines(std::string_view pattern) {
  StopsLockWaits stops_waiting(environment_.stop_signals);
  return run([&] { return file_.remove_lines(path_, pattern, environment_.lock_wait_limit, &stops_waiting); });
}

std::string CliBans::banned_message(std::string_view number, const BanLine& line) const {
  // The number, the pattern and the reason as a record's text is shown: a
  // ban file edited by other means cannot drive the terminal either.
  std::string message = dg::shown(number, err_form_) + " is banned by " + path_ + " line " +
                        std::to_string(line.line_number) + " (" + dg::shown(line.pattern, err_form_) + ")";
  if (!line.reason.empty()) message += ": " + dg::shown(line.reason, err_form_);
  return message;
}

}  // namespace dg
