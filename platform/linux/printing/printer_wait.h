#pragma once
// How long one of a printer's waits may last (a busy printer, a reader or
// a command that takes nothing, a print server that does not answer):
// until its deadline, and never past a stop request (the break key, a
// hang-up, SIGTERM), for the run ends then and no printer may hold it. A
// wait that ends either way is given up as a time-out (24); after a stop
// request the error trap's first text ends the run before anything shows.
#include <chrono>

#include "platform/stop_signals.h"

namespace dg {

using PrinterClock = std::chrono::steady_clock;

class PrinterWait {
 public:
  // Looked at again at least this often while a call blocks.
  static constexpr std::chrono::milliseconds kSlice{50};

  // A wait of timeout from now; without stops, only the deadline ends it.
  PrinterWait(std::chrono::milliseconds timeout, StopSignals* stops);

  bool over() const;
  // How long a blocking call may last before the wait is looked at again:
  // at most slice, and nothing once the wait is over.
  std::chrono::milliseconds next_slice(std::chrono::milliseconds slice = kSlice) const;
  // Sleeps for next_slice(slice).
  void pause(std::chrono::milliseconds slice = kSlice) const;

 private:
  PrinterClock::time_point deadline_;
  StopSignals* stops_;
};

}  // namespace dg
