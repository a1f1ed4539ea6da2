#pragma once
// The command interpreter on Linux. There is no DOS interpreter here, so the
// program's own requests are carried out directly: remove_phone_list()
// removes the phone list from the current directory, whatever the letter
// case of its name, a failed removal passing unreported, and the command
// line "break off" has nothing to do (the break key is handled by the
// program itself). Any other line runs under /bin/sh -c, with the terminal
// handed over for the while.
#include <functional>
#include <string>

#include "platform/command_interpreter.h"
#include "platform/file_system.h"

namespace dg {

class ShellCommandInterpreter final : public CommandInterpreter {
 public:
  // release_terminal and reclaim_terminal hand the terminal to a child and
  // take it back (a full repaint follows).
  ShellCommandInterpreter(FileSystem& files, std::function<void()> release_terminal,
                          std::function<void()> reclaim_terminal);
  void run_command(const std::string& command_line) override;
  void remove_phone_list() override;

 private:
  void run_in_shell(const std::string& command_line);
  void remove_every(const std::vector<std::string>& names);

  FileSystem& files_;
  std::function<void()> release_terminal_;
  std::function<void()> reclaim_terminal_;
};

}  // namespace dg
