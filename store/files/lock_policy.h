#pragma once
// How the phone list's files take their locks. The reader and the writer
// lock the file they work on for each refill and each record; this policy,
// set on the PhoneList, decides what such a lock does: wait as long as it
// takes, wait at most a limit (then raise 24, Device Timeout), or nothing
// at all while the list itself holds the exclusive lock for a longer piece
// of work (the command line's duplicate scan and append). A wait is never
// deaf: its watcher hears it between tries and may end it.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/lock_wait_watcher.h"
#include "platform/file_system.h"

namespace dg {

struct LockPolicy {
  std::optional<std::chrono::milliseconds> wait_limit;  // none: wait as long as it takes
  bool exclusive_held = false;                          // the list holds the lock already
  LockWaitWatcher* watcher = nullptr;                   // none: the wait is silent
};

// Takes the lock on file as the policy allows, the one place where any of
// the list's locks is taken. A lock held elsewhere is tried again after a
// short pause (never a blocking lock, so that no signal waits behind it),
// the watcher hearing of each pause, until it is got, the watcher throws,
// or the wait limit has passed, which raises 24.
void take_lock(LockableFile& file, LockMode mode, const LockPolicy& policy);

// The file with its locking governed by policy, which must outlive it.
// Every other operation goes straight to the file.
std::unique_ptr<File> with_lock_policy(std::unique_ptr<File> file, const LockPolicy& policy);

// A list file opened by its name, and how to open that name again.
struct ListName {
  enum class Opening { kReading, kAppending };
  FileSystem& files;
  std::string path;
  Opening opening;
};

// The same, its locks taken on the lock file of name (FileSystem::open_lock),
// so that only those who may write the list can hold them; and once each
// lock is held the file is checked to be the one
// the name leads to still: a removal or an edit replaces the list by
// renaming a new file over it. When it is not, the name is opened again
// (on a disk without lock files the lock is let go and taken on the new
// file), so that nothing is ever written to a list that has been replaced. A file opened for reading is checked
// until its first read only: from then on it reads the list it began on to the end, whole and unchanged (nobody
// writes to a replaced list). Raises what the locking and the new open raise (53 when the name has gone).
std::unique_ptr<File> with_lock_policy(std::unique_ptr<File> file, const LockPolicy& policy, ListName name);

}  // namespace dg
