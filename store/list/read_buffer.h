#pragma once
// The list's bytes as a reader walks them: one buffer of kSize bytes (on a
// page boundary; 256 bytes in the fuzz build) refilled from the file, so
// that memory does not grow with the list. Each refill is made under a
// shared lock of its own, so it never sees a record that another process
// is still writing, unless the caller holds a lock for the whole pass. The
// first Ctrl-Z ends the data: nothing after it is handed out. The grammar
// that cuts fields out of these bytes is FieldReader's.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/file_system.h"

namespace dg {

class ReadBuffer {
 public:
#ifdef DIALGUARD_READ_BLOCK
  static constexpr std::size_t kSize = DIALGUARD_READ_BLOCK;  // the fuzz build's
#else
  static constexpr std::size_t kSize = std::size_t{1024} * 1024;
#endif
  // How the refills read the file.
  enum class Refills : unsigned char {
    kFromPosition,    // read from the file's position, each under a shared lock
    kAtOffset,        // read_at from the pass's offset, each under a shared lock
    kLockedByCaller,  // read_at, without locks, up to the file's size at the start
  };
  // The bytes of the last refill that are data, followed by
  // kPlainScanPadding readable bytes.
  struct Bytes {
    const char* begin;
    const char* end;
  };

  ReadBuffer();
  // Begins a pass at offset (the file's position, for kFromPosition), with
  // nothing buffered. Raises the file's error (kLockedByCaller asks the
  // file's size).
  void start(File& file, std::uint64_t offset, Refills refills);
  // Goes on at offset, a place at or after the bytes handed out, as
  // kAtOffset (or kLockedByCaller, if the pass began so), nothing buffered.
  void move_to(std::uint64_t offset);
  // Once every byte handed out has been used: the next bytes, or none when
  // the data has ended (a Ctrl-Z or the end of the file has been met, after
  // which nothing more is read). Raises the file's error; the same bytes
  // are read again by the next call.
  Bytes refill();
  // Where p, a byte handed out (or the end of them), lies in the file.
  std::uint64_t offset_of(const char* p) const {
    return buffer_offset_ + static_cast<std::uint64_t>(p - block_.get());
  }
  // Where the pass met its first Ctrl-Z, if it has.
  std::optional<std::uint64_t> end_mark_offset() const { return end_mark_offset_; }
  // Where nothing has been handed out yet (begin == end of both).
  const char* start_point() const { return block_.get(); }

 private:
  std::size_t read_block(std::uint64_t offset);
  void begin_at(std::uint64_t offset);

  struct PageAlignedDelete {
    void operator()(char* block) const;
  };
  std::unique_ptr<char[], PageAlignedDelete> block_;
  File* file_ = nullptr;
  Refills refills_ = Refills::kFromPosition;
  std::uint64_t data_size_ = 0;      // kLockedByCaller: the file's size at the start
  std::uint64_t buffer_offset_ = 0;  // the file offset of the block's first byte
  std::size_t filled_ = 0;           // bytes of data in the block
  bool data_ended_ = false;          // a Ctrl-Z or the end of the file has been met
  std::optional<std::uint64_t> end_mark_offset_;
};

}  // namespace dg
