#include "store/file_replacement.h"

#include "base/path_text.h"
#include "platform/raised_error.h"

namespace dg {

FileReplacement::FileReplacement(FileSystem& files, const std::string& path,
                                 std::optional<std::chrono::milliseconds> wait_limit, WhenMissing when_missing,
                                 LockWaitWatcher* watcher)
    : files_(files), path_(files.link_target(path)) {
  policy_.wait_limit = wait_limit;
  policy_.watcher = watcher;
  const bool create = when_missing == WhenMissing::kCreateEmpty;
  // An empty file made here is harmless: an absent file and an empty one
  // mean the same to every reader.
  std::unique_ptr<File> opened = create ? files_.open_for_appending(path_) : files_.open_for_reading(path_);
  current_ =
      with_lock_policy(std::move(opened), policy_,
                       {files_, path_, create ? ListName::Opening::kAppending : ListName::Opening::kReading});
  current_->lock(LockMode::kExclusive);
  policy_.exclusive_held = true;
  // A read-only file is the sysop's protection, and a rename would get
  // round it: the change is refused as an append would be (75).
  if (!create) files_.open_for_appending(path_)->close();
}

FileReplacement::~FileReplacement() {
  policy_.exclusive_held = false;
  try {
    current_->unlock();
    current_->close();
  } catch (...) {
    // Dropping the file closes it, which lets the lock go.
  }
}

std::string FileReplacement::temporary_path(const std::string& path) { return path + ".tmp"; }

void FileReplacement::replace(const std::function<void(File& out)>& write) {
  const std::string temporary = temporary_path(path_);
  std::unique_ptr<File> out;
  try {
    out = files_.create(temporary);
    if (const std::optional<FileAccess> access = current_->access()) out->set_access(*access);
    write(*out);
    out->sync();
    out->close();
    files_.rename(temporary, path_);
  } catch (...) {
    out.reset();
    remove_temporary();
    throw;
  }
  replaced_ = true;
  files_.sync_directory(folder_of(path_));
}

void FileReplacement::remove_temporary() noexcept {
  try {
    files_.remove(temporary_path(path_));
  } catch (...) {
    // Not made, or not removable: nothing more to do.
  }
}

}  // namespace dg
