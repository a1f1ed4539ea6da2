#pragma once
// Replacing a file that other processes read and append to (the phone list,
// the ban file) without losing anything any of them does. Under the file's
// exclusive lock the new content goes to a new file in the same folder that
// no other process can have opened or named (FileSystem::create_unnamed),
// which is synced, put in place of the old name, and the folder synced.
// Every other process checks, once it holds its lock, that the name still
// leads to the file it locked (store/files/lock_policy.h), so nothing is appended
// to the old file after the rename; and until the rename the old file is
// untouched. A failure before the rename leaves the old file exactly as it
// was and leaves no new file; whatever stands at any other name in the
// folder is never opened, reused or removed. A name that is a symbolic link
// has the file it leads to replaced, beside that file, and stays a link. A
// file with a second name (a hard link) is refused: the rename would part
// the two names.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "store/files/lock_policy.h"

namespace dg {

// Raised by a replacement of a file that has more than one name: 75 (Path/
// File Access Error), with the number of names.
class FileHasOtherNames : public RaisedError {
 public:
  FileHasOtherNames(std::string path, std::uint64_t names)
      : RaisedError(error_number::kPathFileAccess, 0, std::move(path)), names_(names) {}
  std::uint64_t names() const { return names_; }

 private:
  std::uint64_t names_;
};

class FileReplacement {
 public:
  enum class WhenMissing { kFail, kCreateEmpty };

  // Opens the file at path and takes its exclusive lock, waiting at most
  // wait_limit (none: as long as it takes), watcher (if any) hearing of the
  // wait and able to end it. Raises 53 when the file does not exist and
  // when_missing is kFail (kCreateEmpty makes an empty one), 24 when the
  // wait runs out, 75 when the existing file is read-only (a rename would
  // replace it all the same), FileHasOtherNames (75) for a file with a
  // hard link, and the file system's errors.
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

  // Makes the new file: write gets the temporary file (given the old
  // file's permission bits and group) and writes the whole new content to
  // it; then it is synced, put in place of path, closed, and the folder
  // synced. Raises the first failure; before the rename that leaves the
  // file exactly as it was and no new file. A failure of the folder's sync comes after the
  // rename: the new content is in place then (replaced() is true) but may
  // not survive a power cut.
  void replace(const std::function<void(File& out)>& write);
  bool replaced() const { return replaced_; }

 private:
  FileSystem& files_;
  std::string path_;
  LockPolicy policy_;
  std::unique_ptr<File> current_;
  bool replaced_ = false;
};

}  // namespace dg
