#pragma once
// Replacing a file that other processes read and append to (the phone list,
// the ban file) without losing anything any of them does. Under the file's
// exclusive lock the new content goes to a temporary file in the same
// folder, which is synced, renamed over the old name, and the folder synced.
// Every other process checks, once it holds its lock, that the name still
// leads to the file it locked (store/lock_policy.h), so nothing is appended
// to the old file after the rename; and until the rename the old file is
// untouched. A failure before the rename leaves the old file exactly as it
// was and removes the temporary file. A name that is a symbolic link has the
// file it leads to replaced, beside that file, and stays a link.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "store/lock_policy.h"

namespace dg {

class FileReplacement {
 public:
  enum class WhenMissing { kFail, kCreateEmpty };

  // Opens the file at path and takes its exclusive lock, waiting at most
  // wait_limit (none: as long as it takes), watcher (if any) hearing of the
  // wait and able to end it. Raises 53 when the file does not exist and
  // when_missing is kFail (kCreateEmpty makes an empty one), 24 when the
  // wait runs out, 75 when the existing file is read-only (a rename would
  // replace it all the same), and the file system's errors.
  FileReplacement(FileSystem& files, const std::string& path, std::optional<std::chrono::milliseconds> wait_limit,
                  WhenMissing when_missing, LockWaitWatcher* watcher = nullptr);
  // Lets the lock go.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The locked file as it stands, for reading (read, read_at, size); its own
  // locks do nothing while the replacement holds the lock.
  File& current() { return *current_; }
  const std::string& path() const { return path_; }
  // Where the new content is written first.
  static std::string temporary_path(const std::string& path);

  // Makes the new file: write gets the temporary file (given the old
  // file's permission bits and group) and writes the whole new content to
  // it; then it is synced, closed and renamed over path, and
  // the folder synced. Raises the first failure; before the rename that
  // leaves the file exactly as it was and no temporary file (unless
  // removing it fails too). A failure of the folder's sync comes after the
  // rename: the new content is in place then (replaced() is true) but may
  // not survive a power cut.
  void replace(const std::function<void(File& out)>& write);
  bool replaced() const { return replaced_; }

 private:
  void remove_temporary() noexcept;

  FileSystem& files_;
  std::string path_;
  LockPolicy policy_;
  std::unique_ptr<File> current_;
  bool replaced_ = false;
};

}  // namespace dg
