#pragma once
// Writes one record's three lines to a file opened for writing, so that no
// failure ever leaves a damaged record for a reader to stumble on.
//
// The record is written under an exclusive lock. When a line's write (or
// the sync that ends the record) fails, the file is cut back to where the
// record began and the lock is released before the error goes on: the file
// is whole whenever it is unlocked. A retry of that step takes the lock
// again and writes the lines that were cut back, then its own, so the
// result is exactly one complete record.
#include <array>
#include <cstdint>
#include <string>

#include "platform/step_runner.h"
#include "platform/file_system.h"
#include "store/phone_record.h"

namespace dg {

class RecordWriter {
 public:
  // Writes record after the end of file, each line and the final sync as
  // one step of steps; returns with the record on disk and the lock still
  // held (release() lets it go). A step's failure raises the file's error
  // after the cut-back; whatever else leaves here leaves the record
  // unfinished for abandon().
  void write(File& file, const PhoneRecord& record, StepRunner& steps);
  // Lets the lock go (quietly).
  void release(File& file) noexcept;
  // Cuts back a record that was not finished, if any of it is still in the
  // file, and lets the lock go. Raises nothing.
  void abandon(File& file) noexcept;

 private:
  static constexpr int kLines = 3;
  void run_step(File& file, int step);
  void take_lock(File& file);
  void cut_trailing_end_of_data_marks(File& file);
  void write_line(File& file, int line);
  void cut_back(File& file) noexcept;

  std::array<std::string, kLines> lines_;
  std::uint64_t record_start_ = 0;
  int lines_on_disk_ = 0;     // of this record, after record_start_
  bool locked_ = false;
  bool cut_pending_ = false;  // a cut-back failed; the lock is kept
  bool unfinished_ = false;   // begun and not yet synced
};

}  // namespace dg
