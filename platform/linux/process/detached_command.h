#pragma once
// A sysop's command run beside the door: no shell (its words are its
// arguments as they stand), a bare name found in PATH's absolute folders
// only (never in the current one, the list's, which others may write),
// its standard input, output and
// error on /dev/null so that nothing of it reaches the caller's line, and
// the signals as a new process has them (none ignored or blocked).
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dg {

class DetachedCommand {
 public:
  // Starts words[0] with words as its arguments. A command that cannot
  // start (no such program, no permission) is no error here: failure()
  // says why.
  explicit DetachedCommand(const std::vector<std::string>& words);
  DetachedCommand(DetachedCommand&& other) noexcept
      : pid_(std::exchange(other.pid_, -1)), failure_(std::move(other.failure_)) {}
  DetachedCommand& operator=(DetachedCommand&& other) noexcept {
    pid_ = std::exchange(other.pid_, -1);
    failure_ = std::move(other.failure_);
    return *this;
  }

  // Why it did not start ("No such file or directory"); empty when it did.
  const std::string& failure() const { return failure_; }

  // Waits up to limit for it to end: its exit status (128 + n after
  // signal n), or nothing when it still runs (it is left running) or never
  // started.
  std::optional<int> wait(std::chrono::milliseconds limit);

 private:
  int pid_ = -1;
  std::string failure_;
};

}  // namespace dg
