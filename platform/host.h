#pragma once
// What a change log line says besides the change itself (when, where, by
// whom), the settings read from the environment, and the system log: behind
// an interface, so that tests can fix the clock, the user and the terminal.
#include <chrono>
#include <optional>
#include <string>

namespace dg {

class Host {
 public:
  virtual ~Host() = default;
  virtual std::chrono::system_clock::time_point now() = 0;
  // The name of the user the program runs as ("" when none is known).
  virtual std::string user_name() = 0;
  // The terminal the program runs on, as tty(1) names it less "/dev/"
  // ("pts/3", "ttyS0"); "" when there is none.
  virtual std::string terminal_name() = 0;
  // The value of an environment variable; nothing when it is not set.
  virtual std::optional<std::string> variable(const std::string& name) = 0;
  // Sends one line to the system log. Raises nothing: the system log takes
  // what it can.
  virtual void write_system_log(const std::string& line) = 0;
};

}  // namespace dg
