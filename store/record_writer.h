#pragma once
// Writes records at the end of a file opened for writing, so that no
// failure and no crash ever leaves a damaged record for a reader to
// stumble on.
//
// The records are written under an exclusive lock, all of them in one
// write: a process killed at any moment leaves them wholly there or not at
// all. Before writing, the writer makes sure the file ends where a record
// ends: a part of a record left by a writer that was killed in the middle
// (by an older version, or on a file system that splits writes) is moved
// to a side file and cut off, and a Ctrl-Z with data after it refuses the
// append (a record after it could never be read). When the write (or the
// sync that ends it) fails, the file is cut back to where the records
// began and the lock is released before the error goes on: the file is
// whole whenever it is unlocked. A retry of that step takes the lock again
// and writes the records afresh.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/raised_error.h"
#include "platform/step_runner.h"
#include "store/list_end.h"
#include "store/phone_record.h"

namespace dg {

// A part of a record found at the end of the list and moved aside.
struct MovedFragment {
  std::uint64_t offset = 0;  // where it began in the list
  std::uint64_t length = 0;  // its bytes, now at the end of the side file
};

// Raised by an append into a list whose data ends at a Ctrl-Z with more
// after it: what follows the mark is never read, so a record stored there
// would be lost from sight. Error 54 (Bad File Mode) with the mark's place.
class DataAfterEndMark : public RaisedError {
 public:
  explicit DataAfterEndMark(std::uint64_t mark_offset)
      : RaisedError(error_number::kBadFileMode), mark_offset_(mark_offset) {
    set_condition("Data After End Mark at Offset " + std::to_string(mark_offset));
  }
  std::uint64_t mark_offset() const { return mark_offset_; }

 private:
  std::uint64_t mark_offset_;
};

class RecordWriter {
 public:
  // Keeps a fragment's bytes (appends them to the side file, synced);
  // raises the side file's error, in which case nothing is cut.
  using FragmentKeeper = std::function<void(std::string_view bytes)>;
  enum class EndCheck { kMend, kNone };  // kNone: a file just created, empty

  // Writes records after the end of file: the lock, the end check and the
  // write are one step of steps, the sync another; returns with the records
  // on disk and the lock still held (release() lets it go). A step's
  // failure raises its error after the cut-back (DataAfterEndMark for a
  // Ctrl-Z with data after it); whatever else leaves here leaves the
  // records unfinished for abandon().
  void write(File& file, std::span<const PhoneRecord> records, StepRunner& steps, EndCheck check,
             const FragmentKeeper& keep_fragment);
  // The fragment that the last write() moved aside, if any.
  const std::optional<MovedFragment>& moved_fragment() const { return moved_; }
  // Lets the lock go (quietly).
  void release(File& file) noexcept;
  // Cuts back records that were not finished, if any of them is still in
  // the file, and lets the lock go. Raises nothing.
  void abandon(File& file) noexcept;

 private:
  void run_step(File& file, bool sync_step, EndCheck check, const FragmentKeeper& keep_fragment);
  void take_lock(File& file, EndCheck check, const FragmentKeeper& keep_fragment);
  void cut_trailing_end_of_data_marks(File& file);
  void make_end_whole(File& file, const FragmentKeeper& keep_fragment);
  RecordBoundary scan_start(File& file);
  void cut_back(File& file) noexcept;
  void remember_end(File& file);

  std::string bytes_;  // the records' lines, as they go to the file
  std::uint64_t record_start_ = 0;
  bool on_disk_ = false;  // bytes_ are in the file after record_start_
  bool locked_ = false;
  bool cut_pending_ = false;  // a cut-back failed; the lock is kept
  bool unfinished_ = false;   // begun and not yet synced
  bool end_changed_ = false;  // marks or a part of a record were cut off
  std::optional<MovedFragment> moved_;
  // Where this writer's last records ended, with their bytes: the next
  // check of the end reads on from there when the file still holds them
  // there, instead of reading the whole list again.
  static constexpr std::size_t kKnownTailLength = 1024;
  std::optional<RecordBoundary> known_end_;
  std::string known_tail_;
  std::optional<FileIdentity> known_identity_;  // a list renamed over is another file
  RecordBoundary scanned_end_;                  // what the last end check found
};

// The lines of records as they are stored: each field's stored form and
// CR LF.
std::string stored_lines(std::span<const PhoneRecord> records);

}  // namespace dg
