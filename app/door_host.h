#pragma once
// The host as a door sees it: the change log's node and user are the drop
// file's (the BBS node and the caller's name), where it has them, instead
// of DIALGUARD_NODE or the terminal and the account the BBS runs doors as.
#include <optional>
#include <string>

#include "platform/host.h"
#include "store/list/change_log.h"

namespace dg {

class DropFileHost final : public Host {
 public:
  DropFileHost(Host& base, std::optional<std::string> node, std::optional<std::string> user)
      : base_(base), node_(std::move(node)), user_(std::move(user)) {}

  std::chrono::system_clock::time_point now() override { return base_.now(); }
  std::string user_name() override { return user_ ? *user_ : base_.user_name(); }
  std::string terminal_name() override { return base_.terminal_name(); }
  std::optional<std::string> variable(const std::string& name) override {
    if (name == kNodeVariable && node_) return node_;
    return base_.variable(name);
  }
  void write_system_log(const std::string& line) override { base_.write_system_log(line); }

 private:
  Host& base_;
  std::optional<std::string> node_;
  std::optional<std::string> user_;
};

}  // namespace dg
