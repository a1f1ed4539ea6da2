/*
 * Ties a BanFile to one command-line run: the constructor settles the file's path once, and every
 * later operation and message uses that path_. Operations go through run(), which turns the ban
 * file's errors into CliFailure. Those that change the file also pass a lock limit and a
 * StopsLockWaits, so a stop request can end the wait.
 */
#include "cli_run/cli_bans.h"
#include "cli_run/cli_messages.h"

#include "cli_run/cli_failure.h"
#include "cli_run/cli_text.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

// The command line's name wins over the environment's. With neither, the BanFile gets nullopt and
// path_for_list works from the list's path alone.
std::optional<std::string> named_ban_file(CliEnvironment& environment, const Invocation& invocation) {
  if (invocation.bans_path) return invocation.bans_path;
  if (environment.host == nullptr) return std::nullopt;
  return environment.host->variable(kBansVariable);
}

// The host's clock, where the run has one (tests fix it).
BanFile::Clock clock_of(CliEnvironment& environment) {
  // Without a host the BanFile gets an empty Clock. Otherwise the lambda keeps the bare pointer,
  // so the host must outlive this CliBans.
  if (environment.host == nullptr) return {};
  Host* host = environment.host;
  return [host] { return host->now(); };
}

}  // namespace

CliBans::CliBans(CliEnvironment& environment, const Invocation& invocation, const std::string& list_path)
    : environment_(environment),
      file_(environment.files, named_ban_file(environment, invocation), clock_of(environment)),
      // Only the form of standard error: the subcommand checks --encoding itself.
      text_(cli_text(invocation, environment, /*reads_text_in=*/true)) {
  // Set in the body because it needs file_ already built.
  path_ = std::string(shown_path(file_.path_for_list(list_path)));
}

// Returns whatever work returns, void included. BanLineTooLong is handled first so that the
// message can give the line number. A CliFailure thrown by StopsLockWaits matches neither handler
// and passes through with its own status.
template <typename Work>
auto CliBans::run(Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const BanLineTooLong& error) {
    throw trouble(path_ + ": line " + std::to_string(error.line_number()) + " is longer than " +
                  std::to_string(kLongestBanLine) + " bytes, which no ban line is (error " +
                  std::to_string(error.number()) + ")");
  } catch (const RaisedError& error) {
    // The lock's holders are looked up only after a timeout, the one case in which
    // locked_file_failure uses them.
    throw locked_file_failure(
        path_, error, "the ban file", environment_.lock_wait_limit, {},
        error.number() == error_number::kDeviceTimeout ? environment_.files.lock_holders(path_) : std::string());
  }
}

std::optional<BanLine> CliBans::ban_for(std::string_view number) {
  return run([&] { return file_.ban_for(path_, number); });
}

void CliBans::visit_lines(const std::function<bool(const BanLine&)>& visit) {
  run([&] { file_.visit_lines(path_, visit); });
}

BanMatcher CliBans::matcher() {
  return run([&] { return file_.matcher(path_); });
}

std::optional<BanLine> CliBans::ban_in(const BanMatcher& matcher, std::string_view number) {
  // Matching goes through run() too, so an error raised here is reported in the same form as one
  // from ban_for.
  return run([&] { return matcher.ban_for(number); });
}

BanAdded CliBans::add_line(const NewBan& ban) {
  // A local is enough: the watcher is needed only while this call waits for the lock.
  StopsLockWaits stops_waiting(environment_.stop_signals);
  return run([&] { return file_.add_line(path_, ban, environment_.lock_wait_limit, &stops_waiting); });
}

std::vector<BanLine> CliBans::remove_lines(std::string_view pattern) {
  StopsLockWaits stops_waiting(environment_.stop_signals);
  return run([&] { return file_.remove_lines(path_, pattern, environment_.lock_wait_limit, &stops_waiting); });
}

std::size_t CliBans::prune_lines(const std::function<void(const BanLine&)>& removed) {
  StopsLockWaits stops_waiting(environment_.stop_signals);
  return run([&] { return file_.prune_lines(path_, environment_.lock_wait_limit, &stops_waiting, removed); });
}

std::string CliBans::banned_message(std::string_view number, const BanLine& line) const {
  // The number, the pattern and the reason as a record's text is shown: a
  // ban file edited by other means cannot drive the terminal either.
  std::string message = text_.quoted(number) + " is banned by " + path_ + " line " +
                        std::to_string(line.line_number) + " (" + text_.quoted(line.pattern) + ")";
  // Without a reason the message ends at the closing parenthesis, with no colon after it.
  if (!line.reason.empty()) message += ": " + text_.quoted(line.reason);
  return message;
}

}  // namespace dg
