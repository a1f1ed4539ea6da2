#pragma once
// The command interpreter on Linux. There is no DOS interpreter here, so the
// program's own two command lines are carried out directly: "break off" has
// nothing to do (the break key is handled by the program itself), and
// "if exist dglist.dat del dglist.dat" removes the phone list from the
// current directory, whatever the letter case of its name, a failed removal
// passing unreported. Any other line runs under /bin/sh -c, with the
// terminal handed over for the while.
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

 private:
  void delete_phone_list();
  void run_in_shell(const std::string& command_line);

  FileSystem& files_;
  std::function<void()> release_terminal_;
  std::function<void()> reclaim_terminal_;
};

}  // namespace dg
