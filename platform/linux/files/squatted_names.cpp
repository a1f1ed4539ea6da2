#include "platform/linux/files/squatted_names.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/path_text.h"
#include "platform/linux/calls/errno_mapping.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

// The name as a shell takes it: in single quotes where it holds more than
// letters, digits and /._-.
std::string shell_word(const std::string& text) {
  bool plain = !text.empty();
  for (char c : text) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                      c == '.' || c == '_' || c == '-';
    plain = plain && safe;
  }
  if (plain) return text;
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string absolute(const std::string& path) {
  char folder[PATH_MAX];
  if (::realpath(folder_of(path).c_str(), folder) == nullptr) return path;
  return path_in(folder,
                 path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1));
}

// "rm -- /srv/bbs/DGLIST.LCK as root or bbs (the folder's owner)".
std::string removal_remedy(const std::string& path, const Squatter& squatter) {
  struct stat folder;
  std::string who = "as root";
  if (::stat(folder_of(path).c_str(), &folder) == 0 && folder.st_uid != 0) {
    who += " or " + user_name_of(folder.st_uid) + " (the folder's owner)";
  }
  return std::string(squatter.folder ? "rm -r -- " : "rm -- ") + shell_word(absolute(path)) + ", " + who;
}

bool same_entry(const struct stat& info, const Squatter& squatter) {
  return info.st_dev == squatter.device && info.st_ino == squatter.inode;
}

int exchange(const std::string& from, const std::string& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
}

// The squatter's entry, now at name: a folder of theirs with something in
// it stays there, under a name nobody else knows.
void remove_entry(const std::string& name, bool folder) {
  if (folder) {
    ::rmdir(name.c_str());
  } else {
    ::unlink(name.c_str());
  }
}

}  // namespace

std::string user_name_of(uid_t user) {
  const passwd* entry = ::getpwuid(user);
  return entry != nullptr ? std::string(entry->pw_name) : "user " + std::to_string(user);
}

bool squatter_at(const std::string& path, Squatter& squatter) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return false;
  squatter = Squatter{info.st_dev, info.st_ino, info.st_uid, S_ISDIR(info.st_mode)};
  return true;
}

bool replace_squatter(const std::string& fresh_name, const std::string& path, const Squatter& squatter) {
  if (exchange(fresh_name, path) != 0) {
    const int exchange_error = errno;
    ::unlink(fresh_name.c_str());
    if (exchange_error == EPERM || exchange_error == EACCES) {
      throw UntrustedFile(path, user_name_of(squatter.owner), removal_remedy(path, squatter));
    }
    if (exchange_error == ENOENT) return false;  // gone meanwhile: the open is tried again
    throw file_error(exchange_error, path);
  }
  struct stat displaced;
  if (::lstat(fresh_name.c_str(), &displaced) == 0 && same_entry(displaced, squatter)) {
    remove_entry(fresh_name, squatter.folder);
    return true;
  }
  // Another writer's lock file came first: it goes back, and ours goes.
  if (exchange(fresh_name, path) != 0) {
    const int exchange_error = errno;
    throw file_error(exchange_error, path);
  }
  ::unlink(fresh_name.c_str());
  return false;
}

}  // namespace dg
