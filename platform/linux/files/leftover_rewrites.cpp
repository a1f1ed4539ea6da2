/*
 * Deletes the temporary copies left beside a file, picking entries by name first and then by what
 * fstatat reports. The look and the removal go through the one folder descriptor, so a folder
 * renamed meanwhile does not redirect them. A failed system call ends the sweep or skips the
 * entry, without an error to the caller.
 */
#include "platform/linux/files/leftover_rewrites.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "base/path_text.h"

namespace dg {

namespace {

constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kHexDigits = 16;

bool hex_digits(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool before(const timespec& time, const timespec& since) {
  return time.tv_sec < since.tv_sec || (time.tv_sec == since.tv_sec && time.tv_nsec < since.tv_nsec);
}

}  // namespace

bool is_rewrite_name(std::string_view name, std::string_view base) {
  // The exact length is checked first, which keeps the indexing and substr calls below within
  // name. For the base "list" it is 1 + 4 + 1 + 16 + 4 = 26, with the digits from 6 and the suffix
  // from 22.
  if (name.size() != 1 + base.size() + 1 + kHexDigits + kSuffix.size()) return false;
  if (name[0] != '.' || name.substr(1, base.size()) != base || name[1 + base.size()] != '.') return false;
  return hex_digits(name.substr(2 + base.size(), kHexDigits)) &&
         name.substr(name.size() - kSuffix.size()) == kSuffix;
}

void remove_leftover_rewrites(const std::string& path, uid_t owner, const timespec& since) {
  const std::string folder = folder_of(path);
  const std::string base =
      path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  const int folder_descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_descriptor < 0) return;
  DIR* entries = ::fdopendir(folder_descriptor);
  // Once fdopendir succeeds the stream owns the descriptor and closedir closes it; only on this
  // path is it closed by hand.
  if (entries == nullptr) {
    ::close(folder_descriptor);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (!is_rewrite_name(entry->d_name, base)) continue;
    // Looked at and removed by the folder's descriptor: no link is followed.
    struct stat info;
    if (::fstatat(folder_descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    const bool trusted = info.st_uid == owner || info.st_uid == ::geteuid();
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || !trusted || !before(info.st_mtim, since)) continue;
    ::unlinkat(folder_descriptor, entry->d_name, 0);
  }
  ::closedir(entries);
}

}  // namespace dg
