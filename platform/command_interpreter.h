#pragma once
// Hands a command line to the system's command interpreter and waits for it
// to end. Its own success or failure is not examined; only a failure to start
// the interpreter raises an error.
#include <string>

namespace dg {

class CommandInterpreter {
 public:
  virtual ~CommandInterpreter() = default;
  virtual void run_command(const std::string& command_line) = 0;
};

}  // namespace dg
