#pragma once
// The command interpreter on Linux. There is no DOS interpreter here: the
// command line "break off" has nothing to do (the break key is handled by
// the program itself), and any other line runs under /bin/sh -c, with the
// terminal handed over for the while.
#include <functional>
#include <string>

#include "platform/command_interpreter.h"

namespace dg {

class ShellCommandInterpreter final : public CommandInterpreter {
 public:
  // release_terminal and reclaim_terminal hand the terminal to a child and
  // take it back (a full repaint follows).
  ShellCommandInterpreter(std::function<void()> release_terminal, std::function<void()> reclaim_terminal);
  void run_command(const std::string& command_line) override;

 private:
  void run_in_shell(const std::string& command_line);

  std::function<void()> release_terminal_;
  std::function<void()> reclaim_terminal_;
};

}  // namespace dg
