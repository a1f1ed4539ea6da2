/*
 * Sorts a command line three ways by exact comparison: "break off" does nothing, the phone list
 * deletion is done through files_, and the rest goes to /bin/sh in a child process. A line that
 * differs by one space or letter case therefore reaches the shell. The terminal is released and
 * reclaimed around the child alone.
 */
#include "platform/linux/shell_command_interpreter.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/linux/errno_mapping.h"
#include "platform/raised_error.h"

extern char** environ;

namespace dg {

namespace {
constexpr const char* kBreakOff = "break off";
constexpr const char* kDeletePhoneList = "if exist dglist.dat del dglist.dat";
}  // namespace

ShellCommandInterpreter::ShellCommandInterpreter(FileSystem& files, std::function<void()> release_terminal,
                                                 std::function<void()> reclaim_terminal)
    : files_(files),
      release_terminal_(std::move(release_terminal)),
      reclaim_terminal_(std::move(reclaim_terminal)) {}

void ShellCommandInterpreter::run_command(const std::string& command_line) {
  if (command_line == kBreakOff) return;
  if (command_line == kDeletePhoneList) {
    delete_phone_list();
    return;
  }
  run_in_shell(command_line);
}

void ShellCommandInterpreter::delete_phone_list() {
  // Every entry named dglist.dat in any letter case is the list.
  while (std::optional<std::string> name = files_.find_any_case(".", "dglist.dat")) {
    // A failed removal has to leave the loop: the entry would still be there, and the next search
    // could find it again without end.
    try {
      files_.remove(*name);
    } catch (const RaisedError&) {
      return;  // the interpreter's failure is not the program's to report
    }
  }
}

void ShellCommandInterpreter::run_in_shell(const std::string& command_line) {
  const char* argv[] = {"/bin/sh", "-c", command_line.c_str(), nullptr};
  if (release_terminal_) release_terminal_();
  pid_t child = 0;
  const int spawn_error =
      posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (spawn_error == 0) {
    int status = 0;
    // A signal can interrupt the wait; going on then would reclaim the terminal while the child
    // still uses it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (reclaim_terminal_) reclaim_terminal_();
  if (spawn_error != 0) throw RaisedError(error_number_for_errno(spawn_error));
}

}  // namespace dg
