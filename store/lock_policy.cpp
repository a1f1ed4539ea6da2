#include "store/lock_policy.h"

#include <algorithm>
#include <thread>

#include "platform/raised_error.h"

namespace dg {

namespace {

// A lock held elsewhere is tried again this often; a wait that has gone
// on for a while, less often, since its end is then no longer near.
constexpr std::chrono::milliseconds kRetryPause{10};
constexpr std::chrono::milliseconds kLongRetryPause{50};
constexpr std::chrono::milliseconds kLongWait{500};

// Tells the watcher, if any, that the wait is over, however it ends.
class WaitOverNotice {
 public:
  explicit WaitOverNotice(LockWaitWatcher* watcher) : watcher_(watcher) {}
  ~WaitOverNotice() {
    if (watcher_) watcher_->wait_over();
  }
  WaitOverNotice(const WaitOverNotice&) = delete;
  WaitOverNotice& operator=(const WaitOverNotice&) = delete;

 private:
  LockWaitWatcher* watcher_;
};

class PolicedFile final : public File {
 public:
  PolicedFile(std::unique_ptr<File> file, const LockPolicy& policy, std::optional<ListName> name = std::nullopt)
      : file_(std::move(file)), policy_(policy), name_(std::move(name)) {}

  std::size_t read(char* buffer, std::size_t size) override {
    read_begun_ = true;
    return file_->read(buffer, size);
  }
  void write(const char* data, std::size_t size) override { file_->write(data, size); }
  std::uint64_t size() override { return file_->size(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    read_begun_ = true;
    return file_->read_at(offset, buffer, size);
  }
  void truncate(std::uint64_t length) override { file_->truncate(length); }
  void sync() override { file_->sync(); }
  void close() override { file_->close(); }
  std::optional<FileIdentity> identity() override { return file_->identity(); }
  std::optional<FileAccess> access() override { return file_->access(); }
  void set_access(const FileAccess& access) override { file_->set_access(access); }
  std::optional<std::uint64_t> link_count() override { return file_->link_count(); }
  void put_in_place(const std::string& path) override { file_->put_in_place(path); }

  // While the list holds the exclusive lock, this file's own locks would
  // only conflict with it (advisory locks of two open files do, even in one
  // process), and they are not needed: nobody else can touch the file.
  void lock(LockMode mode) override {
    if (policy_.exclusive_held) return;
    take_lock(*file_, mode, policy_);
    while (replaced()) {
      reopen();
      take_lock(*file_, mode, policy_);
    }
  }
  bool try_lock(LockMode mode) override {
    if (policy_.exclusive_held) return true;
    while (file_->try_lock(mode)) {
      if (!replaced()) return true;
      reopen();
    }
    return false;
  }
  void unlock() override {
    if (!policy_.exclusive_held) file_->unlock();
  }

 private:
  // Whether the name leads to another file than the one locked. Reading
  // that has begun goes on in the file it began in, and a reader whose
  // list has been deleted reads what it opened; an append to a deleted list
  // would be lost, so it makes the list anew, as an append always may.
  bool replaced() {
    const bool reading = name_ && name_->opening == ListName::Opening::kReading;
    if (!name_ || (reading && read_begun_)) return false;
    const std::optional<FileIdentity> locked = file_->identity();
    if (!locked) return false;
    const std::optional<FileIdentity> named = name_->files.identity_of(name_->path);
    return named ? *named != *locked : !reading;
  }
  // Lets the lock on the replaced file go (closing it would too) and opens
  // the name afresh.
  void reopen() {
    try {
      file_->unlock();
    } catch (const RaisedError&) {
      // The replaced file is dropped below, which lets its lock go.
    }
    FileSystem& files = name_->files;
    file_ = name_->opening == ListName::Opening::kReading ? files.open_for_reading(name_->path)
                                                          : files.open_for_appending(name_->path);
  }

  std::unique_ptr<File> file_;
  const LockPolicy& policy_;
  std::optional<ListName> name_;
  bool read_begun_ = false;
};

}  // namespace

void take_lock(File& file, LockMode mode, const LockPolicy& policy) {
  if (file.try_lock(mode)) return;
  WaitOverNotice over(policy.watcher);
  const auto start = std::chrono::steady_clock::now();
  auto waited = std::chrono::milliseconds::zero();
  for (;;) {
    std::chrono::milliseconds pause = waited < kLongWait ? kRetryPause : kLongRetryPause;
    if (policy.wait_limit) pause = std::min(pause, *policy.wait_limit - waited);
    std::this_thread::sleep_for(pause);
    waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (policy.watcher) policy.watcher->still_waiting(waited);
    if (file.try_lock(mode)) return;
    if (policy.wait_limit && waited >= *policy.wait_limit) throw RaisedError(error_number::kDeviceTimeout);
  }
}

std::unique_ptr<File> with_lock_policy(std::unique_ptr<File> file, const LockPolicy& policy) {
  return std::make_unique<PolicedFile>(std::move(file), policy);
}

std::unique_ptr<File> with_lock_policy(std::unique_ptr<File> file, const LockPolicy& policy, ListName name) {
  return std::make_unique<PolicedFile>(std::move(file), policy, std::move(name));
}

}  // namespace dg
