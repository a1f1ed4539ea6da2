/*
 * Answers questions about paths, accounts, the terminal and commands by asking the system anew at
 * each call. The methods share no state here, so they can be called in any order. A system call
 * that fails becomes nullopt, false, an empty list or a made-up name instead of an exception.
 */
#include "app/posix_system_facts.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/linux/printing/cups_queue_facts.h"
#include "platform/linux/terminal/terminal_type.h"

namespace dg {

namespace {

constexpr std::chrono::milliseconds kPrintServerWait{3000};

PathFacts::Kind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return PathFacts::Kind::kRegular;
  if (S_ISDIR(mode)) return PathFacts::Kind::kFolder;
  if (S_ISLNK(mode)) return PathFacts::Kind::kSymbolicLink;
  if (S_ISFIFO(mode)) return PathFacts::Kind::kNamedPipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return PathFacts::Kind::kDevice;
  if (S_ISSOCK(mode)) return PathFacts::Kind::kSocket;
  return PathFacts::Kind::kOther;
}

// Lets unique_ptr close the directory on every way out. It skips the deleter for a null pointer,
// so a failed opendir never reaches closedir.
struct DirectoryClose {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

}  // namespace

std::optional<PathFacts> PosixSystemFacts::facts_of(const std::string& path) {
  struct stat info {};
  // lstat describes a symbolic link itself, not its target, so a dangling link still has facts.
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  // The mask keeps the permission, set-id and sticky bits and drops the file type: 0100644 becomes
  // 0644.
  return PathFacts{kind_of(info.st_mode),
                   static_cast<unsigned>(info.st_mode & 07777),
                   static_cast<std::uint32_t>(info.st_uid),
                   static_cast<std::uint32_t>(info.st_gid),
                   static_cast<std::uint64_t>(info.st_nlink),
                   static_cast<std::uint64_t>(info.st_size)};
}

// A folder that cannot be opened gives the same empty result as an empty one. Names come in
// readdir's order, unsorted.
std::vector<std::string> PosixSystemFacts::names_in(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, DirectoryClose> directory(::opendir(folder.c_str()));
  if (!directory) return names;
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  return names;
}

// AT_EACCESS tests with the effective ids, the same identity user() reports, where plain access
// would take the real ones.
bool PosixSystemFacts::may_write(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool PosixSystemFacts::may_read(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
}

std::uint32_t PosixSystemFacts::user() { return static_cast<std::uint32_t>(::geteuid()); }

// The entry lies in storage that a later lookup may overwrite, so the name is copied at once. An
// id without an account, say 1234, reads "user 1234".
std::string PosixSystemFacts::user_name(std::uint32_t user) {
  const passwd* entry = ::getpwuid(static_cast<uid_t>(user));
  return entry != nullptr ? std::string(entry->pw_name) : "user " + std::to_string(user);
}

std::string PosixSystemFacts::group_name(std::uint32_t group) {
  const ::group* entry = ::getgrgid(static_cast<gid_t>(group));
  return entry != nullptr ? std::string(entry->gr_name) : "group " + std::to_string(group);
}

std::optional<std::string> PosixSystemFacts::terminal_type_problem(const std::string& term) {
  // The dg:: is needed: the bare name would find this method instead of the free function. An
  // empty type is passed as null.
  std::optional<std::string> problem = dg::terminal_type_problem(term.empty() ? nullptr : term.c_str());
  constexpr std::string_view kPrefix = "dialguard: ";
  if (problem && problem->compare(0, kPrefix.size(), kPrefix) == 0) problem->erase(0, kPrefix.size());
  return problem;
}

// Rows come first, then columns. With standard output sent to a file or a pipe the ioctl fails and
// there is no size.
std::optional<std::pair<int, int>> PosixSystemFacts::terminal_size() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return std::pair<int, int>(size.ws_row, size.ws_col);
}

// A name with a slash is tested as a path, and PATH is not searched.
bool PosixSystemFacts::command_found(const std::string& name) {
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  for (;;) {
    // An empty entry means the current directory: "/bin::/usr/bin" tries "/bin", "." and
    // "/usr/bin" in turn.
    const std::size_t end = folders.find(':', start);
    std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = (folder += "/") += name;
    struct stat info {};
    // The regular file test is needed because a directory can pass X_OK too.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

PrintQueueFacts PosixSystemFacts::default_print_queue() { return default_print_queue_facts(kPrintServerWait); }

}  // namespace dg
