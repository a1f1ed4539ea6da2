#include "platform/linux/fd_output.h"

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

// Waits until fd can take bytes or the deadline passes; false at the deadline.
bool wait_writable(int fd, PrinterClock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - PrinterClock::now());
    if (left.count() <= 0) return false;
    pollfd watched{fd, POLLOUT, 0};
    const int ready = poll(&watched, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;  // the write reports why
  }
}

}  // namespace

int write_all(int fd, const char* data, std::size_t size, std::size_t& written,
              PrinterClock::time_point deadline) {
  written = 0;
  while (written < size) {
    const ssize_t result = ::write(fd, data + written, size - written);
    if (result > 0) {
      written += static_cast<std::size_t>(result);
      continue;
    }
    if (result == 0) return ENOSPC;  // nothing taken and no reason given
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (!wait_writable(fd, deadline)) return ETIMEDOUT;
  }
  return 0;
}

int write_all_to_pipe(int fd, const char* data, std::size_t size, std::size_t& written,
                      PrinterClock::time_point deadline) {
  SigpipeHeldBack held_back;
  return write_all(fd, data, size, written, deadline);
}

}  // namespace dg
