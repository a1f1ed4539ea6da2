#pragma once
// What a process does while another holds the list's lock. The lock is
// tried again every few milliseconds; between tries the watcher hears how
// long the wait has lasted so far, and may show it, or end the wait by
// throwing (a stop request). However the wait ends, it then hears so.
#include <chrono>

namespace dg {

class LockWaitWatcher {
 public:
  virtual ~LockWaitWatcher() = default;
  virtual void still_waiting(std::chrono::milliseconds waited) = 0;
  // The lock was taken, the wait was given up, or still_waiting threw.
  virtual void wait_over() noexcept = 0;
};

}  // namespace dg
