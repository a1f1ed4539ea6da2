#pragma once
// A host whose clock, user, terminal and environment a test sets, and
// whose system log is a list of lines.
#include <map>
#include <string>
#include <vector>

#include "platform/host.h"

namespace dg::testing {

class FixedHost final : public Host {
 public:
  std::chrono::system_clock::time_point now() override { return time; }
  std::string user_name() override { return user; }
  std::string terminal_name() override { return terminal; }
  std::optional<std::string> variable(const std::string& name) override {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  }
  void write_system_log(const std::string& line) override { system_log.push_back(line); }

  // 2026-12-22 06:30:05 UTC
  std::chrono::system_clock::time_point time{std::chrono::seconds(1797921005)};
  std::string user = "sysop";
  std::string terminal = "pts/3";
  std::map<std::string, std::string> variables;
  std::vector<std::string> system_log;
};

}  // namespace dg::testing
