#pragma once
// The printer as the View command sees it: one character at a time, each
// answered by the printer's status. A listing is one print job: the first
// character sent after end_job (or at the start) begins a new one.

#include <cstdint>
#include <string>

namespace dg {

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends one character; raises 27 (out of paper), else 57 (I/O error, off
  // line, no printer), else 24 (time-out) when the printer does not take
  // it; a character that raised was not taken. Destinations that are files
  // raise the file error instead (61 for a full disk).
  virtual void send(std::uint8_t character) = 0;
  // Ends the current print job: delivers what it still holds (spools it,
  // ends the command it is piped to) and lets go of the printer. Nothing
  // happens when no job is open. Raises like send() when the job cannot be
  // delivered; called again, it tries again with what is still held, if
  // anything.
  virtual void end_job() = 0;
  // The list View reads: a printer that writes a file refuses, at the
  // job's first character, the file that is the list itself (the same
  // device and inode) with NamesTheList (75), so that View never reads its
  // own output.
  virtual void keep_off(const std::string& /*list_path*/) {}
};

}  // namespace dg
