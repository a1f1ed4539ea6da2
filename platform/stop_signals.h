#pragma once
// Requests to end the program that arrive from outside the key stream:
// the break key (Ctrl-C), a dropped connection (SIGHUP) and SIGTERM.

namespace dg {

class StopSignals {
 public:
  virtual ~StopSignals() = default;
  // The break key has been pressed since the program started.
  virtual bool break_marked() = 0;
  // SIGHUP or SIGTERM has arrived: the signal number, else 0.
  virtual int termination_requested() = 0;
  // Either of the above, in one call: what every text written asks first.
  virtual bool any_request() { return break_marked() || termination_requested() != 0; }
};

}  // namespace dg
