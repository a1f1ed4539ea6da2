#include "store/files/file_replacement.h"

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
  // A read-only file is the sysop's protection, and a rename would get
  // round it: the change is refused as an append would be (75), before
  // anything (a lock file) is made.
  if (!create) files_.open_for_appending(path_)->close();
  current_->lock(LockMode::kExclusive);
  policy_.exclusive_held = true;
  // A second name would keep the old content once the new file is renamed
  // in, and appends through it would go where nobody reads.
  if (const std::optional<std::uint64_t> links = current_->link_count(); links && *links > 1) {
    throw FileHasOtherNames(path_, *links);
  }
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

void FileReplacement::replace(const std::function<void(File& out)>& write) {
  // Dropped without being put in place, the new file goes with its
  // descriptor: nothing is left behind, and nothing at any other name is
  // touched.
  std::unique_ptr<File> out = files_.create_unnamed(path_);
  if (const std::optional<FileAccess> access = current_->access()) out->set_access(*access);
  write(*out);
  out->sync();
  out->put_in_place(path_);
  replaced_ = true;
  try {
    out->close();
  } catch (const RaisedError&) {
    // Synced and in place already: nothing is lost.
  }
  files_.sync_directory(folder_of(path_));
}

}  // namespace dg
