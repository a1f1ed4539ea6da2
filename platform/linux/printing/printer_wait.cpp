/*
 * Bounds a wait by a fixed deadline and an optional stop source, both looked at afresh on each
 * call.
 */
#include "platform/linux/printing/printer_wait.h"

#include <algorithm>
#include <thread>

namespace dg {

// A time-out of max() means no deadline; adding it to now would overflow.
PrinterWait::PrinterWait(std::chrono::milliseconds timeout, StopSignals* stops)
    : deadline_(timeout == std::chrono::milliseconds::max() ? PrinterClock::time_point::max()
                                                            : PrinterClock::now() + timeout),
      stops_(stops) {}

bool PrinterWait::over() const {
  return (stops_ != nullptr && stops_->any_request()) || PrinterClock::now() >= deadline_;
}

std::chrono::milliseconds PrinterWait::next_slice(std::chrono::milliseconds slice) const {
  if (over()) return std::chrono::milliseconds::zero();
  if (deadline_ == PrinterClock::time_point::max()) return slice;
  // Rounding up turns 0.3 ms left into 1, not a zero that would make callers spin. The clock has
  // moved since over(), so left may be negative.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - PrinterClock::now());
  return std::clamp(left, std::chrono::milliseconds::zero(), slice);
}

void PrinterWait::pause(std::chrono::milliseconds slice) const { std::this_thread::sleep_for(next_slice(slice)); }

}  // namespace dg
