#include "platform/linux/printing/fd_output.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace dg {

namespace {

// Holds SIGPIPE back for the lifetime of the object, and drops a SIGPIPE
// that the writes raised meanwhile.
class SigpipeHeldBack {
 public:
  SigpipeHeldBack() {
    sigemptyset(&pipe_signal_);
    sigaddset(&pipe_signal_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_signal_, &previous_mask_);
  }
  ~SigpipeHeldBack() {
    if (!was_pending_) {
      const timespec no_wait{0, 0};
      while (sigtimedwait(&pipe_signal_, nullptr, &no_wait) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  }
  SigpipeHeldBack(const SigpipeHeldBack&) = delete;
  SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

 private:
  sigset_t pipe_signal_;
  sigset_t previous_mask_;
  bool was_pending_ = false;
};

// Waits until fd can take bytes or the wait is over; false when it is over.
// The wait is looked at between slices, so that a signal that came just
// before the poll began cannot be missed for long.
bool wait_writable(int fd, const PrinterWait& wait) {
  using std::chrono::milliseconds;
  for (;;) {
    const milliseconds slice = wait.next_slice();
    if (slice.count() <= 0) return false;
    const auto asked = PrinterClock::now();
    pollfd watched{fd, POLLOUT, 0};
    const int ready = poll(&watched, 1, static_cast<int>(slice.count()));
    if (ready < 0 && errno != EINTR) return true;  // the write reports why
    if (ready > 0) {
      // A driver that cannot be polled says "ready" at once, again and
      // again: a short pause keeps that from becoming a spin.
      if (PrinterClock::now() - asked < milliseconds(1)) wait.pause(milliseconds(2));
      return true;
    }
  }
}

}  // namespace

int write_all(int fd, const char* data, std::size_t size, std::size_t& written, const PrinterWait& wait) {
  written = 0;
  while (written < size) {
    const ssize_t result = ::write(fd, data + written, size - written);
    if (result > 0) {
      written += static_cast<std::size_t>(result);
      continue;
    }
    if (result == 0) return ENOSPC;  // nothing taken and no reason given
    if (errno == EINTR) {
      if (wait.over()) return ETIMEDOUT;  // a stop request: the run is ending
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (!wait_writable(fd, wait)) return ETIMEDOUT;
  }
  return 0;
}

int write_all_to_pipe(int fd, const char* data, std::size_t size, std::size_t& written, const PrinterWait& wait) {
  SigpipeHeldBack held_back;
  return write_all(fd, data, size, written, wait);
}

}  // namespace dg
