#include "store/lock_policy.h"

#include <thread>

#include "platform/raised_error.h"

namespace dg {

namespace {

constexpr std::chrono::milliseconds kRetryPause{10};

class PolicedFile final : public File {
 public:
  PolicedFile(std::unique_ptr<File> file, const LockPolicy& policy) : file_(std::move(file)), policy_(policy) {}

  std::size_t read(char* buffer, std::size_t size) override { return file_->read(buffer, size); }
  void write(const char* data, std::size_t size) override { file_->write(data, size); }
  std::uint64_t size() override { return file_->size(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    return file_->read_at(offset, buffer, size);
  }
  void truncate(std::uint64_t length) override { file_->truncate(length); }
  void sync() override { file_->sync(); }
  void close() override { file_->close(); }

  // While the list holds the exclusive lock, this file's own locks would
  // only conflict with it (advisory locks of two open files do, even in one
  // process), and they are not needed: nobody else can touch the file.
  void lock(LockMode mode) override {
    if (!policy_.exclusive_held) take_lock(*file_, mode, policy_);
  }
  bool try_lock(LockMode mode) override { return policy_.exclusive_held || file_->try_lock(mode); }
  void unlock() override {
    if (!policy_.exclusive_held) file_->unlock();
  }

 private:
  std::unique_ptr<File> file_;
  const LockPolicy& policy_;
};

}  // namespace

void take_lock(File& file, LockMode mode, const LockPolicy& policy) {
  if (!policy.wait_limit) {
    file.lock(mode);
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + *policy.wait_limit;
  while (!file.try_lock(mode)) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) throw RaisedError(error_number::kDeviceTimeout);
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kRetryPause, deadline - now));
  }
}

std::unique_ptr<File> with_lock_policy(std::unique_ptr<File> file, const LockPolicy& policy) {
  return std::make_unique<PolicedFile>(std::move(file), policy);
}

}  // namespace dg
