#pragma once
// The clock, the user (the password entry of the effective user, else
// LOGNAME), the terminal of standard input, output or error, getenv, and
// syslog(3) as facility user, level notice, under the name "dialguard".
#include "platform/host.h"

namespace dg {

class PosixHost final : public Host {
 public:
  std::chrono::system_clock::time_point now() override;
  std::string user_name() override;
  std::string terminal_name() override;
  std::optional<std::string> variable(const std::string& name) override;
  void write_system_log(const std::string& line) override;
};

}  // namespace dg
