#include "store/files/lock_policy.h"

#include <algorithm>
#include <atomic>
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

class PolicedFile final : public ForwardingFile {
 public:
  PolicedFile(std::unique_ptr<File> file, const LockPolicy& policy, std::optional<ListName> name = std::nullopt)
      : ForwardingFile(std::move(file)), policy_(policy), name_(std::move(name)) {}

  std::size_t read(char* buffer, std::size_t size) override {
    read_begun_.store(true, std::memory_order_relaxed);
    return target().read(buffer, size);
  }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    // Several threads may read at once (a pass over a large list's chunks).
    read_begun_.store(true, std::memory_order_relaxed);
    return target().read_at(offset, buffer, size);
  }

  // While the list holds the exclusive lock, this file's own locks would
  // only conflict with it (advisory locks of two open files do, even in one
  // process), and they are not needed: nobody else can touch the file.
  void lock(LockMode mode) override {
    if (policy_.exclusive_held) return;
    take_lock(lock_target(mode), mode, policy_);
    while (replaced()) {
      reopen();
      if (!lock_file_) take_lock(target(), mode, policy_);
    }
  }
  bool try_lock(LockMode mode) override {
    if (policy_.exclusive_held) return true;
    if (!lock_target(mode).try_lock(mode)) return false;
    while (replaced()) {
      reopen();
      if (!lock_file_ && !target().try_lock(mode)) return false;
    }
    return true;
  }
  void unlock() override {
    if (policy_.exclusive_held) return;
    lock_target_held().unlock();
  }
  void close() override {
    target().close();
    lock_file_.reset();  // closing it lets its lock go
    lock_use_.reset();
  }

 private:
  // What is locked for the list: its lock file (FileSystem::open_lock),
  // opened at the first lock, and again for a writer's lock where a
  // reader's was opened; the file itself on a disk without lock files, and
  // for a file opened by no name.
  LockableFile& lock_target(LockMode mode) {
    if (!name_) return target();
    const LockUse use = mode == LockMode::kExclusive ? LockUse::kWriting : LockUse::kReading;
    if (!lock_use_ || (use == LockUse::kWriting && *lock_use_ == LockUse::kReading)) {
      lock_file_ = name_->files.open_lock(name_->path, use);
      lock_use_ = use;
    }
    return lock_target_held();
  }
  LockableFile& lock_target_held() { return lock_file_ ? *lock_file_ : static_cast<LockableFile&>(target()); }
  // Whether the name leads to another file than the one locked. Reading
  // that has begun goes on in the file it began in, and a reader whose
  // list has been deleted reads what it opened; an append to a deleted list
  // would be lost, so it makes the list anew, as an append always may.
  bool replaced() {
    const bool reading = name_ && name_->opening == ListName::Opening::kReading;
    if (!name_ || (reading && read_begun_.load(std::memory_order_relaxed))) {
      return false;
    }
    const std::optional<FileIdentity> locked = target().identity();
    if (!locked) return false;
    const std::optional<FileIdentity> named = name_->files.identity_of(name_->path);
    return named ? *named != *locked : !reading;
  }
  // Opens the name afresh. A file that is its own lock lets the lock on
  // the replaced file go first (closing it would too); a lock file's lock
  // stands for whichever file the name leads to, and stays held.
  void reopen() {
    if (!lock_file_) {
      try {
        target().unlock();
      } catch (const RaisedError&) {
        // The replaced file is dropped below, which lets its lock go.
      }
    }
    FileSystem& files = name_->files;
    retarget(name_->opening == ListName::Opening::kReading ? files.open_for_reading(name_->path)
                                                           : files.open_for_appending(name_->path));
  }

  const LockPolicy& policy_;
  std::optional<ListName> name_;
  std::atomic<bool> read_begun_{false};
  std::unique_ptr<LockableFile> lock_file_;
  std::optional<LockUse> lock_use_;  // what lock_file_ was opened for
};

}  // namespace

void take_lock(LockableFile& file, LockMode mode, const LockPolicy& policy) {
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
