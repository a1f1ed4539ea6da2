/*
 * Wraps a file so that sequential reads record where the first Ctrl-Z stood, and scans what lies
 * beyond such a mark. The wrapper fills the caller's EndMarkSighting during the pass; the offset
 * found there is what data_after_mark takes.
 */
#include "store/end_mark_watch.h"

#include <cstring>
#include <string>

#include "store/field_reader.h"

namespace dg {

namespace {

class WatchedFile final : public File {
 public:
  WatchedFile(std::unique_ptr<File> file, EndMarkSighting& sighting) : file_(std::move(file)), sighting_(sighting) {
    // Drops a sighting left by an earlier pass, since read() fills only an empty one.
    sighting_.offset.reset();
  }

  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t count = file_->read(buffer, size);
    if (!sighting_.offset) {
      if (const void* mark = std::memchr(buffer, kEndOfData, count)) {
        // position_ still excludes this read: a mark at index 10 of a second 4096-byte read gives
        // 4106.
        sighting_.offset = position_ + static_cast<std::uint64_t>(static_cast<const char*>(mark) - buffer);
      }
    }
    position_ += count;
    return count;
  }
  void write(const char* data, std::size_t size) override { file_->write(data, size); }
  std::uint64_t size() override { return file_->size(); }
  // Neither searched nor added to position_, which follows read() alone.
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    return file_->read_at(offset, buffer, size);
  }
  void truncate(std::uint64_t length) override { file_->truncate(length); }
  void sync() override { file_->sync(); }
  void lock(LockMode mode) override { file_->lock(mode); }
  bool try_lock(LockMode mode) override { return file_->try_lock(mode); }
  void unlock() override { file_->unlock(); }
  void close() override { file_->close(); }
  std::optional<FileIdentity> identity() override { return file_->identity(); }

 private:
  std::unique_ptr<File> file_;
  EndMarkSighting& sighting_;
  std::uint64_t position_ = 0;
};

}  // namespace

std::unique_ptr<File> watch_end_marks(std::unique_ptr<File> file, EndMarkSighting& sighting) {
  return std::make_unique<WatchedFile>(std::move(file), sighting);
}

bool data_after_mark(File& file, std::uint64_t offset) {
  std::string chunk(4096, '\0');
  for (std::uint64_t at = offset + 1;;) {
    const std::size_t count = file.read_at(at, chunk.data(), chunk.size());
    // Only an empty read ends the scan; a short one just moves at by less.
    if (count == 0) return false;
    for (std::size_t i = 0; i < count; ++i) {
      if (chunk[i] != kEndOfData) return true;
    }
    at += count;
  }
}

}  // namespace dg
