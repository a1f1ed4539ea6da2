/*
 * Answers the program's questions about its surroundings from the system, keeping no state between
 * calls.
 */
#include "platform/linux/process/posix_host.h"

#include <pwd.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace dg {

std::chrono::system_clock::time_point PosixHost::now() { return std::chrono::system_clock::now(); }

std::string PosixHost::user_name() {
  std::vector<char> buffer(4096);
  struct passwd entry;
  struct passwd* found = nullptr;
  // The entry's strings lie in buffer, so the name is copied out on return. An error, an entry too
  // big for the buffer or a user without one falls through to LOGNAME, then to the numeric id.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  const char* login = std::getenv("LOGNAME");
  return login != nullptr ? login : std::to_string(::geteuid());
}

std::string PosixHost::terminal_name() {
  char name[256];
  for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::ttyname_r(descriptor, name, sizeof name) != 0) continue;
    std::string_view shown(name);
    // "/dev/pts/3" becomes "pts/3".
    if (shown.rfind("/dev/", 0) == 0) shown.remove_prefix(5);
    return std::string(shown);
  }
  return "";
}

std::optional<std::string> PosixHost::variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // A variable set to nothing gives an empty string, not nullopt.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The line goes in as an argument to "%s", so a percent sign in it is logged as it stands.
void PosixHost::write_system_log(const std::string& line) {
  ::openlog("dialguard", LOG_PID, LOG_USER);
  ::syslog(LOG_NOTICE, "%s", line.c_str());
  ::closelog();
}

}  // namespace dg
