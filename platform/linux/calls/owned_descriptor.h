#pragma once
// A file descriptor this code owns, closed once when its owner goes, on
// every path out (an error thrown between the open and the close
// included). That closing is quiet; where a close's error matters (a
// written file), close() answers it.
#include <unistd.h>

#include <utility>

namespace dg {

class OwnedDescriptor {
 public:
  OwnedDescriptor() = default;
  // Takes fd, which may be -1 (none: an open that failed).
  explicit OwnedDescriptor(int fd) : fd_(fd) {}
  ~OwnedDescriptor() { reset(); }
  OwnedDescriptor(OwnedDescriptor&& other) noexcept : fd_(other.release()) {}
  OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  // Closes the one held, quietly, and takes fd.
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes it now: 0, or -1 with errno set (the descriptor is gone either
  // way). 0 when none is held.
  int close() {
    if (fd_ < 0) return 0;
    return ::close(release());
  }

 private:
  int fd_ = -1;
};

}  // namespace dg
