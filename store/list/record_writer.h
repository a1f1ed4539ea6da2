#pragma once
// Writes records at the end of a file opened for writing, so that no
// failure and no crash ever leaves a damaged record for a reader to
// stumble on. The file's bytes are the records' lines and nothing else.
//
// The records are written under an exclusive lock. One record, or a batch
// that lies wholly within the current 4 KiB page of the file, is one
// O_APPEND write: the kernel stops a write cut short by a fatal signal only
// between pages, so a kill leaves the record whole or absent (a record
// longer than what is left of its page is the rare exception, which the
// next writer's end repair mends). A larger batch is made whole by
// replacement: the list's bytes and then the batch go to a fresh unnamed
// file, which is synced and put in place of the list's name, keeping its
// owner and mode; a kill leaves the old list or the new one. Every other
// writer checks, once it holds the lock, that its open file is still the
// one the name leads to (store/files/lock_policy.h), so nothing is appended to
// the replaced file. Before writing, the writer repairs the list's end
// (see EndRepair). When a write (or the sync that ends it) fails, the file
// is cut back to where the records began, or the new file dropped, and the
// lock is released before the error goes on: the file is whole whenever it
// is unlocked. A retry of that step takes the lock again and writes the
// records afresh.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/raised_error.h"
#include "platform/step_runner.h"
#include "store/files/file_replacement.h"
#include "store/list/list_end.h"
#include "store/list/phone_record.h"

namespace dg {

// What the repair of the list's end did, or would do.
//   kLineEndAdded: the last record lacked only its final line end (a list
//     saved by an editor that drops it), which was written.
//   kPartMovedAside: the list ended inside a record (a writer killed in the
//     middle, an edit by other means): the part was kept in the side file
//     first, so that a crash in between loses nothing, and cut off.
// A Ctrl-Z further inside the file is left alone, with everything after
// it: what follows it is not the program's to judge, so nothing is
// appended (DataAfterEndMark).
struct EndRepair {
  enum class Kind { kLineEndAdded, kPartMovedAside };
  Kind kind = Kind::kPartMovedAside;
  std::uint64_t offset = 0;  // where the last record's bytes began in the list
  std::uint64_t length = 0;  // its bytes (for kPartMovedAside, now in the side file)
  unsigned lines = 0;        // its lines, a last one without its line end counted
  // kLineEndAdded, from end_repair_due: the last record's bytes with the
  // line end, as they stood (store/list/repaired_view.h).
  std::string completed_record;
  std::optional<FileIdentity> list;  // from end_repair_due: the list it looked at
};

// What a kPartMovedAside repair moves, in words: "2 lines (31 bytes) of an
// unfinished record".
std::string unfinished_record_words(const EndRepair& repair);

// A part of a record cut off the list's end, for the side file, with what
// names the list at that moment (so that a part kept before a crash is
// recognised when the next writer finds it again).
struct CutPart {
  std::string_view bytes;
  std::uint64_t offset = 0;     // where it began in the list
  std::uint64_t list_size = 0;  // the list's size before the cut
  std::optional<FileIdentity> list;
  std::optional<std::uint32_t> list_owner;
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

// Raised by an append that is to go to phone lists only, into a file
// whose records do not all have numbers of kPhoneNumberLength characters
// (a CSV named as the list, say): error 54 (Bad File Mode), with the first
// such record (1 for the first) and its number as read. Nothing is written.
class NotAPhoneList : public RaisedError {
 public:
  NotAPhoneList(std::uint64_t record, std::string number)
      : RaisedError(error_number::kBadFileMode), record_(record), number_(std::move(number)) {
    set_condition("Not a Phone List");
  }
  std::uint64_t record() const { return record_; }
  const std::string& number() const { return number_; }

 private:
  std::uint64_t record_;
  std::string number_;
};

// The repair the list's end needs, found under a lock the caller holds,
// changing nothing; nothing when the list ends where a record ends (Ctrl-Z
// marks alone at the very end need none of their own: they are cut off).
// Raises DataAfterEndMark, and the file's errors.
std::optional<EndRepair> end_repair_due(File& file, const RecordBoundary& start = {});

// The name a list file was opened by, for a batch written whole by
// replacement: a name that is a symbolic link has the file it leads to
// replaced, and stays a link.
struct ListPlace {
  FileSystem& files;
  std::string path;
};

class RecordWriter {
 public:
  // Keeps a part of a record (appends it to the side file, synced);
  // raises the side file's error, in which case nothing is cut.
  using PartKeeper = std::function<void(const CutPart&)>;
  // kRepairPhoneListOnly: kRepair, and NotAPhoneList for a file whose
  // numbers are not all kPhoneNumberLength characters.
  enum class EndCheck { kRepair, kRepairPhoneListOnly };

  // Writes records after the end of file: the lock, the end's repair and
  // the write (or the new file, synced and put in place) are one step of
  // steps, the sync (of the file, or of the folder after a replacement)
  // another; returns with the records on disk and the lock still held
  // (release() lets it go). A step's failure raises its error after the
  // cut-back (DataAfterEndMark for a Ctrl-Z with data after it); whatever
  // else leaves here leaves the records unfinished for abandon(). With no
  // place (a file nobody else has yet) the records are always one write.
  // A batch for replacement raises FileHasOtherNames (75) for a list with
  // a hard link, before anything is written: the rename would part the
  // names. Once a new file is in place only the folder's sync can fail,
  // and abandon() leaves the records there: they are the list's.
  void write(File& file, std::span<const PhoneRecord> records, StepRunner& steps, EndCheck check,
             const PartKeeper& keep_part, const std::optional<ListPlace>& place = std::nullopt);
  // The repair that the last write() made, if any.
  const std::optional<EndRepair>& end_repair() const { return repair_; }
  // Where a look at file's end may begin under a lock the caller holds:
  // after this writer's last records when file still holds them where
  // they were written, otherwise the first byte. Raises the file's errors.
  RecordBoundary known_boundary(File& file) const;
  // Lets the lock go (quietly).
  void release(File& file) noexcept;
  // Cuts back records that were not finished, if any of them is still in
  // the file, and lets the lock go. Raises nothing.
  void abandon(File& file) noexcept;

 private:
  enum class Step { kWrite, kSync };
  void run_step(File& file, Step step, EndCheck check, const PartKeeper& keep_part);
  void lock_and_repair_end(File& file, EndCheck check, const PartKeeper& keep_part);
  void cut_trailing_end_of_data_marks(File& file);
  void repair_end(File& file, EndCheck check, const PartKeeper& keep_part);
  bool whole_by_replacement() const;
  void replace_with_records(File& file);
  void replace_with_records(File& file, const std::string& path);
  RecordBoundary scan_start(File& file, std::uint64_t size) const;
  void cut_back(File& file) noexcept;
  void remember_end(File& file);

  std::string bytes_;  // the records' lines
  std::size_t record_count_ = 0;
  std::optional<ListPlace> place_;
  bool replaced_ = false;                     // a new file holding bytes_ is in place
  std::optional<FileIdentity> new_identity_;  // that file's
  std::uint64_t record_start_ = 0;
  bool on_disk_ = false;  // bytes_ are in the file after record_start_
  bool locked_ = false;
  bool cut_pending_ = false;  // a cut-back failed; the lock is kept
  bool unfinished_ = false;   // begun and not yet synced
  bool end_changed_ = false;  // marks cut off, a part moved or a line end added
  std::optional<EndRepair> repair_;
  // Where this writer's last records ended, with their bytes: the next
  // check of the end reads on from there when the file still holds them
  // there, instead of reading the whole list again.
  static constexpr std::size_t kKnownTailLength = 1024;
  std::optional<RecordBoundary> known_end_;
  std::string known_tail_;
  std::optional<FileIdentity> known_identity_;  // a list renamed over is another file
  RecordBoundary scanned_end_;                  // what the last end check found
  bool scanned_end_agrees_ = false;             // a boundary by the lines and by the reading rules
};

// The lines of records as they are stored: each field's stored form and
// CR LF.
std::string stored_lines(std::span<const PhoneRecord> records);
void append_stored_lines(std::string& lines, const PhoneRecord& record);

}  // namespace dg
