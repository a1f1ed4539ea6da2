#pragma once
// A name beside the list that someone who may not write the list took
// first (a planted DGLIST.LCK or DGBANS.LCK: a file of theirs, a link, a
// named pipe, a folder): put aside where this process may (it is root, or
// owns the folder, or the folder is not sticky), a fresh file taking its
// place in one step.
#include <sys/stat.h>

#include <string>

namespace dg {

// "bbs", or "user 1007" where the user database has no name for it.
std::string user_name_of(uid_t user);

// What stood at the name when it was judged (lstat).
struct Squatter {
  dev_t device = 0;
  ino_t inode = 0;
  uid_t owner = 0;
  bool folder = false;
};

// The squatter at path, or false when nothing is there now.
bool squatter_at(const std::string& path, Squatter& squatter);

// Puts the file named fresh_name (beside path, made by this process and
// locked by it) at path in one step, in place of the squatter, and removes
// the squatter's entry. Answers false, with fresh_name removed and path as
// it was, where path no longer held the squatter (another writer put its
// own lock file there first). Raises UntrustedFile (75, the owner and the
// command that mends it) where this process may not move the squatter's
// entry, and the file system's error otherwise.
bool replace_squatter(const std::string& fresh_name, const std::string& path, const Squatter& squatter);

}  // namespace dg
