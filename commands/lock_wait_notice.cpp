#include "commands/lock_wait_notice.h"

#include <string_view>

#include "console/centred_band.h"

namespace dg {

namespace {
constexpr std::string_view kWaitingNotice = "1404Waiting for the list...";
}  // namespace

void LockWaitNotice::still_waiting(std::chrono::milliseconds waited) {
  console_.honour_termination_request();
  if (waited < kLockNoticeDelay) return;
  const bool first = !covered_;
  if (first) covered_ = console_.save_row(kPromptRow);
  // Written again at every try: unchanged, it costs nothing, and it is the
  // text at which a break takes effect.
  write_centred_at(console_, kPromptRow, kWaitingNotice);
  if (first) console_.present();
}

void LockWaitNotice::wait_over() noexcept {
  if (!covered_) return;
  console_.restore_row(*covered_);
  covered_.reset();
  try {
    console_.present();
  } catch (...) {
    // The next paint shows the row put back.
  }
}

}  // namespace dg
