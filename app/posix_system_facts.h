#pragma once
// SystemFacts from the running system, put together from the Linux
// platform's parts: lstat, access, the password and group databases,
// terminfo, TIOCGWINSZ, the PATH and the CUPS server.
#include "platform/system_facts.h"

namespace dg {

class PosixSystemFacts : public SystemFacts {
 public:
  std::optional<PathFacts> facts_of(const std::string& path) override;
  std::vector<std::string> names_in(const std::string& folder) override;
  bool may_write(const std::string& path) override;
  bool may_read(const std::string& path) override;
  std::uint32_t user() override;
  std::string user_name(std::uint32_t user) override;
  std::string group_name(std::uint32_t group) override;
  std::optional<std::string> terminal_type_problem(const std::string& term) override;
  std::optional<std::pair<int, int>> terminal_size() override;
  bool command_found(const std::string& name) override;
  PrintQueueFacts default_print_queue() override;
};

}  // namespace dg
