#pragma once
// The phone list file DGLIST.DAT: records of three CR LF lines, streamed
// from the first byte to the end (a Ctrl-Z byte ends the data wherever it
// stands) and extended one whole record at a time.
//
// Failures raise RaisedError: 55 when the list is already open, 53 when it
// does not exist, 54 when reading a list not open for reading, 62 when the
// data ends inside a field, and the file system's numbers otherwise.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/lock_wait_watcher.h"
#include "platform/file_system.h"
#include "platform/step_runner.h"
#include "store/list/chunked_pass.h"
#include "store/list/phone_record.h"
#include "store/list/record_boundary.h"
#include "store/list/record_filter.h"
#include "store/list/record_view.h"
#include "store/list/record_writer.h"

namespace dg {

inline constexpr const char* kPhoneListName = "DGLIST.DAT";
inline constexpr const char* kFragmentFileName = "DGLIST.BAD";

class PhoneList {
 public:
  // The list is DGLIST.DAT in the directory, found in any letter case.
  explicit PhoneList(FileSystem& files, std::string directory = ".");
  // The list is the file at path, exactly as named.
  static PhoneList at_path(FileSystem& files, std::string path);
  ~PhoneList();
  PhoneList(PhoneList&&) noexcept;

  // How a pass reads the list. kRepaired: as the repair of its end that the
  // next append makes would leave it (store/repaired_view.h), changing
  // nothing, for a scan before an append that may not come: found at the
  // open under a shared lock (or the exclusive one this list holds), from
  // this list's own last append on where the file still holds it, and
  // gone with the pass; raises DataAfterEndMark as the append would.
  enum class ReadAs { kStored, kRepaired };
  void open_list_for_reading(ReadAs as = ReadAs::kStored);
  bool list_at_end();
  // Reads one field by the field reading rules into field (its earlier
  // content is replaced; its capacity is reused).
  void read_field(std::string& field);
  // Reads the three fields, each as one step of steps.
  void read_record(PhoneRecord& record, StepRunner& steps);
  PhoneRecord read_record(StepRunner& steps);

  // One turn of a scan for the records filter accepts, between records
  // (after list_at_end answered false); a scan makes every turn with the
  // same filter. Where a large list lies ahead, its records are first
  // scanned on every core (store/chunked_matches.h), as far as they are
  // plain, and handed out from that. The records lying wholly in the
  // read buffer that filter refuses are passed over at once, uncopied, up
  // to the first it accepts; when the next record does not lie wholly in
  // the buffer, that one is read field by field, each field a step of
  // steps, and put to filter. found: record holds the accepted record,
  // which comes after the passed_over refused ones. Raises what reading
  // a field raises (54 when the list is not open for reading).
  struct Match {
    std::size_t passed_over;
    bool found;
  };
  Match next_match(const RecordFilter& filter, PhoneRecord& record, StepRunner& steps);
  // Between records, where a large list lies ahead: walks its plain
  // records on every core with walker (store/list/chunked_pass.h), from
  // the next, and moves the reader past them. Answers how many it walked:
  // none when the list is small or not plain where the reader stands (the
  // reader then goes on as ever), or when such a pass was tried within the
  // last few chunks. A pass is made as far as reach allows (what the
  // walker keeps may be as large as the records it walks). Raises nothing.
  std::uint64_t walk_in_chunks(ChunkWalker& walker, const ChunkedPassReach& reach = {});
  // Between records, for scans that look at every record: the records
  // lying wholly in the read buffer (a few hundred at most), or when the
  // next does not lie wholly in it, that one record read field by field
  // (each field a step of steps). The views stay good until the next call
  // on the list. Never empty; raises as next_match.
  struct Batch {
    std::span<const RecordView> records;
    // The records lie one after another in the read buffer, with
    // kPlainScanPadding readable bytes after the last: false for one
    // record read by fields.
    bool in_buffer;
  };
  Batch next_batch(StepRunner& steps);
  // Between records: the bytes of the read buffer from the next record's
  // first (FieldReader::buffered_bytes), for a caller that turns whole
  // plain records into output itself and then moves past them (at: where
  // the last of them ended, in CR LF). Never fails (54 when the list is not
  // open for reading).
  std::string_view buffered_bytes();
  void move_past_buffered_records(const char* at);

  // Opens for appending (creating an empty list if none), writes the
  // record and closes: the open, the write (with the check of the list's
  // end before it, under the exclusive lock), the sync and the close are
  // steps of steps. The record is on disk before this returns. A failed
  // write is cut back before its error goes on, and a record that is given
  // up (any exception but a retried error leaves here) is cut back, so the
  // file never holds part of a record; records written before stay.
  //
  // The list's end is repaired first (EndRepair, store/list/record_writer.h): a
  // last record lacking only its line end gets it; a part of a record at
  // the end goes to DGLIST.BAD beside the list (store/list/cut_part_entry.h)
  // and is cut off; where a Ctrl-Z has data after it, nothing is written
  // and DataAfterEndMark (54) is raised. A close that fails after the sync is
  // reported, not raised, when it reaches here (the record is stored).
  struct AppendReport {
    std::optional<EndRepair> repair;  // what the repair of the list's end did
    std::optional<int> close_error;   // stored, but the close failed
  };
  AppendReport append_record(const PhoneRecord& record, StepRunner& steps);
  // The same for several records: all of them or none. A batch that does
  // not fit in what is left of the file's current page is written whole by
  // replacement (a new file holding the list and the batch, put in place:
  // store/list/record_writer.h), which copies the list once; FileHasOtherNames
  // (75) for such a batch on a list with a hard link.
  AppendReport append_records(std::span<const PhoneRecord> records, StepRunner& steps);
  // The repair that the next append would make, changing nothing,
  // under a shared lock: raises DataAfterEndMark as it would. Raises 53
  // when there is no list, and the file's errors.
  std::optional<EndRepair> end_repair_due();

  // Where the last pass opened for reading ended, once its end test turned
  // true (not at a Ctrl-Z with data after it): which file it read and the
  // boundary after its last record, so that a later look can read only the
  // records appended since.
  struct ListMark {
    std::optional<FileIdentity> list;
    RecordBoundary end;
  };
  std::optional<ListMark> pass_end() const;

  // The one way a record is added after a look at the list: under the
  // exclusive lock, held from before the look until the record is on disk
  // (so that two writers cannot both find a number missing), look runs
  // (it reads the list with ReadAs::kRepaired as it likes) and answers the
  // records to append, which are appended as append_records does; nothing
  // is written when it answers none. The lock is taken as one step of
  // steps (53 when there is no list), unless this list holds it already,
  // and let go however this ends. Raises what look, the lock and the
  // append raise.
  using Look = std::function<std::span<const PhoneRecord>()>;
  AppendReport append_after_look(const Look& look, StepRunner& steps);
  // append_after_look for one record unless a record on the list holds its
  // number: the records are read as repaired, from since when it is where
  // a pass over this same file ended (the records appended since a scan
  // made without the lock), otherwise from the first; each open, end test
  // and field a step of steps. present: the first record found with the
  // number, and nothing is written.
  struct Addition {
    std::optional<PhoneRecord> present;
    AppendReport report;
  };
  Addition append_unless_present(const PhoneRecord& record, const std::optional<ListMark>& since,
                                 StepRunner& steps);
  // Replaces the list with an empty one in one rename, under its exclusive
  // lock (store/files/file_replacement.h), the old list's bytes kept first in
  // DGLIST.BAK beside it (store/list/list_backup.h; an empty or missing list
  // keeps the older backup): from the rename on the list is empty, never
  // missing, so a hang-up or a failure after it leaves an empty list. A
  // failure before it leaves the list as it was: 75 for a read-only list or
  // a folder at DGLIST.BAK, FileHasOtherNames (75) for a list with a hard
  // link, 24 when the lock wait runs out, and the file system's errors. A
  // failure of the folder's sync comes after the rename.
  void empty_keeping_backup();
  // Closes the list if it is open; nothing happens otherwise. A close that
  // fails raises and leaves the list open, so that it can be retried.
  void close_list();

  // Whether appends go only to a file that reads as a phone list (every
  // record's number kPhoneNumberLength characters, or no record at all):
  // with it on, an append into any other file raises NotAPhoneList (54)
  // before anything is written. Off by default.
  void set_appends_to_phone_lists_only(bool only);

  // How long each lock of the list may be waited for. Without a limit (the
  // default) a lock is waited for as long as another process holds it; with
  // one, a lock not got within it raises 24 (Device Timeout).
  void set_lock_wait_limit(std::chrono::milliseconds limit);
  // Who hears of a wait for a lock held by another process (it must outlive
  // the list; none, the default: the wait is silent). It may end the wait
  // by throwing, which then leaves the operation that waited.
  void set_lock_wait_watcher(LockWaitWatcher* watcher);

  // How next_match's passes over a large list's chunks are shaped (they
  // are made from kChunkedPassThreshold bytes on, on every core); a shape
  // given here is used for any list, however small: for tests.
  void set_chunked_pass_shape(const ChunkedPassShape& shape);

  // Takes the exclusive lock on the existing list (53 when there is none,
  // 55 when this list holds it already) and keeps it until
  // release_exclusive_lock() or destruction. Meanwhile this list's own reads
  // and appends take no lock of their own, so a duplicate scan and the
  // appends after it are one step to every other process.
  void hold_exclusive_lock();
  // Releases the held lock; nothing happens when none is held.
  void release_exclusive_lock();

  // The Ctrl-Z at which the last pass opened for reading ended (the end
  // test turned true there), when data follows it: that data is never
  // read, and the commands say so. Nothing while no pass has reached its
  // end since the open, or the data ended otherwise.
  std::optional<std::uint64_t> data_after_end_mark() const;

  bool is_open() const;
  // The path of the list as it exists now (any letter case), or the path a
  // new list gets.
  std::string path() const;
  // Where a part of a record cut off the list's end is kept: DGLIST.BAD
  // beside the list, in any letter case.
  std::string fragment_path() const;

 private:
  // The three fields, each a step of steps.
  void read_record_by_fields(PhoneRecord& record, StepRunner& steps);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dg
