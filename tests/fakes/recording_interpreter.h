#pragma once
// A command interpreter for tests: records every command line handed to it
// and, when told to, fails to start with an error number, as a missing or
// unstartable interpreter does.
#include <functional>
#include <string>
#include <vector>

#include "platform/command_interpreter.h"
#include "platform/raised_error.h"

namespace dg::testing {

class RecordingInterpreter final : public CommandInterpreter {
 public:
  void run_command(const std::string& command_line) override {
    lines_.push_back(command_line);
    if (on_run_) on_run_(command_line);
    if (failure_ != 0) throw RaisedError(failure_);
  }

  // Every later command line raises number (0: none does).
  void fail_with(int number) { failure_ = number; }
  // Runs action with each command line as it is handed over.
  void on_run(std::function<void(const std::string&)> action) { on_run_ = std::move(action); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  std::function<void(const std::string&)> on_run_;
  int failure_ = 0;
};

}  // namespace dg::testing
