#pragma once
// DGLIST.BAK beside the list: the list as it stood before an Init replaced
// it, so that an Init confirmed by mistake can be undone.
#include <string>

#include "platform/file_system.h"

namespace dg {

inline constexpr const char* kBackupFileName = "DGLIST.BAK";

// The old list's bytes (old_list, read by read_at under the list's lock,
// which the caller holds) in DGLIST.BAK beside list_path, an older backup
// in any letter case being the one replaced: a new file that no one else
// can have opened, with the list's access, given the name in one step, so
// that a failure leaves the older backup and a link standing at the name is
// replaced, never followed. The backup takes no lock of its own: it shares
// its lock file with the list. Raises the file system's errors (75 for a
// folder at DGLIST.BAK); the list is untouched.
void keep_list_backup(FileSystem& files, const std::string& list_path, File& old_list);

}  // namespace dg
