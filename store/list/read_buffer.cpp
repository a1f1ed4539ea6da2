#include "store/list/read_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "store/list/list_format.h"
#include "store/list/plain_scan.h"

namespace dg {

namespace {

// Releases the shared lock of a refill even when the read fails.
class SharedLock {
 public:
  explicit SharedLock(File& file) : file_(file) { file_.lock(LockMode::kShared); }
  ~SharedLock() {
    try {
      file_.unlock();
    } catch (...) {
      // Closing the file releases the lock in any case.
    }
  }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

 private:
  File& file_;
};

// The kernel copies a read into a buffer that starts on a page boundary
// several times faster than into one a few bytes past it (four times, on
// some processors), and the reads are most of a scan's time.
constexpr std::align_val_t kPageAlignment{4096};

}  // namespace

void ReadBuffer::PageAlignedDelete::operator()(char* block) const { ::operator delete[](block, kPageAlignment); }

// The bulk scanner may read up to kPlainScanPadding bytes past the data and
// ignores what they hold: after a short read they are older bytes of the
// buffer (or bytes never written), and after a full one the padding,
// zeroed here once.
ReadBuffer::ReadBuffer()
    : block_(static_cast<char*>(::operator new[](kSize + kPlainScanPadding, kPageAlignment))) {
  std::memset(block_.get() + kSize, 0, kPlainScanPadding);
}

void ReadBuffer::start(File& file, std::uint64_t offset, Refills refills) {
  file_ = &file;
  refills_ = refills;
  if (refills == Refills::kLockedByCaller) data_size_ = file.size();
  begin_at(offset);
  end_mark_offset_.reset();
}

void ReadBuffer::move_to(std::uint64_t offset) {
  if (refills_ == Refills::kFromPosition) refills_ = Refills::kAtOffset;
  begin_at(offset);
}

void ReadBuffer::begin_at(std::uint64_t offset) {
  buffer_offset_ = offset;
  filled_ = 0;
  data_ended_ = false;
}

std::size_t ReadBuffer::read_block(std::uint64_t offset) {
  switch (refills_) {
    case Refills::kLockedByCaller:
      // Nobody writes meanwhile: the file ends at the size it had.
      if (offset >= data_size_) return 0;
      return file_->read_at(offset, block_.get(),
                            static_cast<std::size_t>(std::min<std::uint64_t>(kSize, data_size_ - offset)));
    case Refills::kAtOffset: {
      const SharedLock lock(*file_);
      return file_->read_at(offset, block_.get(), kSize);
    }
    case Refills::kFromPosition: break;
  }
  const SharedLock lock(*file_);
  return file_->read(block_.get(), kSize);
}

// The offsets move on only once the read has succeeded, so that a retry
// after a failure reads the same bytes.
ReadBuffer::Bytes ReadBuffer::refill() {
  if (data_ended_) return Bytes{block_.get() + filled_, block_.get() + filled_};
  const std::uint64_t next_offset = buffer_offset_ + filled_;
  const std::size_t count = read_block(next_offset);
  buffer_offset_ = next_offset;
  filled_ = count;
  if (count == 0) data_ended_ = true;
  if (const void* mark = std::memchr(block_.get(), kEndMark, count)) {
    filled_ = static_cast<std::size_t>(static_cast<const char*>(mark) - block_.get());
    data_ended_ = true;
    end_mark_offset_ = buffer_offset_ + filled_;
  }
  return Bytes{block_.get(), block_.get() + filled_};
}

}  // namespace dg
