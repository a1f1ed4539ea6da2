#include "platform/linux/process/detached_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

extern char** environ;

namespace dg {

namespace {

constexpr auto kWaitPoll = std::chrono::milliseconds(20);
constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";

// The program a command's first word names: a word with a '/' as it
// stands; a bare name in PATH's absolute folders alone, since an empty or
// relative entry names the current folder, the list's, where others may
// plant a program of that name. Nothing when there is none.
std::optional<std::string> program_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* variable = std::getenv("PATH");
  const std::string path = variable != nullptr ? variable : kDefaultPath;
  std::size_t from = 0;
  while (from <= path.size()) {
    const std::size_t colon = std::min(path.find(':', from), path.size());
    const std::string folder = path.substr(from, colon - from);
    from = colon + 1;
    if (folder.empty() || folder.front() != '/') continue;
    std::string candidate = folder;
    candidate += '/';
    candidate += name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace

DetachedCommand::DetachedCommand(const std::vector<std::string>& words) {
  if (words.empty()) {
    failure_ = "no command";
    return;
  }
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  // The door ignores SIGPIPE and SIGQUIT; the command starts as from a shell.
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const std::optional<std::string> program = program_path(words.front());
  pid_t child = -1;
  const int error =
      program ? posix_spawn(&child, program->c_str(), &actions, &attributes, argv.data(), environ) : ENOENT;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    failure_ = std::strerror(error);
    return;
  }
  pid_ = child;
}

std::optional<int> DetachedCommand::wait(std::chrono::milliseconds limit) {
  if (pid_ < 0) return std::nullopt;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(kWaitPoll);
  }
}

}  // namespace dg
