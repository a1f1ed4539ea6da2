#pragma once
// The full-screen program's side of a wait for a lock that another process
// holds on the list. Once the wait has lasted half a second, the prompt row
// says so, in the prompt style; when the lock comes, the row, the cursor
// and the colour are put back, so the screen is as it would have been
// without the wait. While it waits, a termination signal ends the run at
// once (nothing is being written: the lock is not held yet), and the break
// key at the notice's next writing, as at the next text written anywhere.
#include <chrono>
#include <optional>

#include "base/lock_wait_watcher.h"
#include "console/console.h"

namespace dg {

class LockWaitNotice final : public LockWaitWatcher {
 public:
  explicit LockWaitNotice(Console& console) : console_(console) {}

  // Raises nothing but ProgramExit (a stop request).
  void still_waiting(std::chrono::milliseconds waited) override;
  void wait_over() noexcept override;

 private:
  Console& console_;
  std::optional<Console::SavedRow> covered_;  // the row under the notice
};

// A wait shorter than this shows nothing: most locks are let go sooner.
inline constexpr std::chrono::milliseconds kLockNoticeDelay{500};

}  // namespace dg
