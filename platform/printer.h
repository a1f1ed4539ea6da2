#pragma once
// The printer as the View command sees it: one character at a time, each
// answered by the printer's status. A listing is one print job.

#include <cstdint>

namespace dg {

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends one character; raises 27 (out of paper), 57 (I/O error, off line)
  // or 24 (time-out) when the printer does not take it.
  virtual void send(std::uint8_t character) = 0;
  // Ends the current print job (spools it, closes the pipe); the next
  // send() starts a new job. Raises like send().
  virtual void end_job() = 0;
};

}  // namespace dg
