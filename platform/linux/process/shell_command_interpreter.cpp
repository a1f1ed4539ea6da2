/*
 * Runs a command line under /bin/sh as a child process and waits for it to end, with the terminal
 * released before the spawn and reclaimed after the wait. The line "break off" returns before any
 * of that. The child's exit status goes no further than this code; a failed spawn is what the
 * caller sees, as an exception.
 */
#include "platform/linux/process/shell_command_interpreter.h"

#include <spawn.h>
#include <sys/wait.h>

#include "platform/linux/calls/errno_mapping.h"
#include "platform/linux/calls/posix_calls.h"
#include "platform/raised_error.h"

extern char** environ;

namespace dg {

namespace {
constexpr const char* kBreakOff = "break off";
}  // namespace

ShellCommandInterpreter::ShellCommandInterpreter(std::function<void()> release_terminal,
                                                 std::function<void()> reclaim_terminal)
    : release_terminal_(std::move(release_terminal)), reclaim_terminal_(std::move(reclaim_terminal)) {}

void ShellCommandInterpreter::run_command(const std::string& command_line) {
  if (command_line == kBreakOff) return;
  run_in_shell(command_line);
}

void ShellCommandInterpreter::run_in_shell(const std::string& command_line) {
  const char* argv[] = {"/bin/sh", "-c", command_line.c_str(), nullptr};
  if (release_terminal_) release_terminal_();
  pid_t child = 0;
  // posix_spawn returns its error number, so spawn_error is tested, not errno.
  const int spawn_error =
      posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (spawn_error == 0) {
    int status = 0;
    retry_interrupted([&] { return waitpid(child, &status, 0); });
  }
  // Comes before the throw, so a failed spawn still takes the terminal back.
  if (reclaim_terminal_) reclaim_terminal_();
  if (spawn_error != 0) throw file_error(spawn_error, "/bin/sh");
}

}  // namespace dg
