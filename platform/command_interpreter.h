#pragma once
// The system's command interpreter: a command line handed to it, waited for
// until it ends. The command's own success or
// failure is not examined; only a failure to start the interpreter raises an
// error.
#include <string>

namespace dg {

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  virtual void run_command(const std::string& command_line) = 0;
};

}  // namespace dg
