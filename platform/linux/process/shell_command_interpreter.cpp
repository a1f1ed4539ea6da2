#include "platform/linux/process/shell_command_interpreter.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/linux/calls/errno_mapping.h"
#include "platform/linux/calls/posix_calls.h"
#include "platform/raised_error.h"

extern char** environ;

namespace dg {

namespace {
constexpr const char* kBreakOff = "break off";
constexpr std::string_view kPhoneListName = "dglist.dat";
constexpr const char* kPhoneListFileName = "DGLIST.DAT";
constexpr std::string_view kBackupName = "dglist.bak";
constexpr const char* kBackupFileName = "DGLIST.BAK";

// Every entry of the current directory named dglist.dat in any letter case.
std::vector<std::string> phone_list_names() { return names_in_directory_matching(".", kPhoneListName); }

// The spelling the program reads (the exact one first), if it is a regular
// file: only a list is kept, never a folder of that name.
std::optional<std::string> list_to_keep(const std::vector<std::string>& names) {
  std::vector<std::string> files;
  for (const std::string& name : names) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode)) files.push_back(name);
  }
  if (files.empty()) return std::nullopt;
  const auto exact = std::find(files.begin(), files.end(), kPhoneListFileName);
  return exact != files.end() ? *exact : files.front();
}

// An older backup in any letter case is the one replaced.
std::string backup_name() {
  const std::vector<std::string> backups = names_in_directory_matching(".", kBackupName);
  return backups.empty() ? std::string(kBackupFileName) : backups.front();
}

}  // namespace

ShellCommandInterpreter::ShellCommandInterpreter(FileSystem& files, std::function<void()> release_terminal,
                                                 std::function<void()> reclaim_terminal)
    : files_(files),
      release_terminal_(std::move(release_terminal)),
      reclaim_terminal_(std::move(reclaim_terminal)) {}

void ShellCommandInterpreter::run_command(const std::string& command_line) {
  if (command_line == kBreakOff) return;
  run_in_shell(command_line);
}

// The list is moved aside, not deleted, so that an Init given up at the
// number (or confirmed by mistake) can be undone: DGLIST.BAK holds it,
// replacing an older one (the rename replaces a link there, never follows
// it). Other spellings of the list still go. A list that cannot be moved
// (a folder at DGLIST.BAK, a folder the user may not write) is kept, and
// the move's error raised, before anything is deleted.
void ShellCommandInterpreter::remove_phone_list() {
  std::vector<std::string> names = phone_list_names();
  if (const std::optional<std::string> list = list_to_keep(names)) {
    files_.rename(*list, backup_name());
    names.erase(std::find(names.begin(), names.end(), *list));
  }
  remove_every(names);
}

void ShellCommandInterpreter::remove_every(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    try {
      files_.remove(name);
    } catch (const RaisedError&) {
      // The interpreter's failure is not the program's to report.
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
    retry_interrupted([&] { return waitpid(child, &status, 0); });
  }
  if (reclaim_terminal_) reclaim_terminal_();
  if (spawn_error != 0) throw file_error(spawn_error, "/bin/sh");
}

}  // namespace dg
