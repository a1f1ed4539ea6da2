#pragma once
// The phone list as a command-line run uses it: DGLIST.DAT in the current
// directory (any letter case) or the file --list names, waited for at most
// the environment's lock wait limit, every failure a CliFailure naming it.
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli_run/cli_environment.h"
#include "cli_run/cli_failure.h"
#include "store/list/phone_list.h"

namespace dg {

class CliList {
 public:
  CliList(CliEnvironment& environment, const std::optional<std::string>& path);

  // Reads the records from the first, handing each to visit until visit
  // answers false or the list ends (or a stop is requested: see
  // CliEnvironment). A list that ends at a Ctrl-Z with data after it is
  // said so on standard error, once a run. Fails on a missing list (53), a record
  // cut short (62, naming the record) or any read fault.
  void scan(const std::function<bool(const PhoneRecord&)>& visit,
            PhoneList::ReadAs as = PhoneList::ReadAs::kStored);
  // The same, handing visit each record as a view into the read buffer
  // (good for that call only), so that nothing is copied: for scans that
  // look at every record. The records that lie wholly in the buffer are
  // taken a batch at a time; a stop is looked for between batches.
  template <class Visit>
  void scan_views(Visit&& visit, PhoneList::ReadAs as = PhoneList::ReadAs::kStored);
  // The same a batch at a time: visit_batch gets views of records that lie
  // one after another in the read buffer, and visit the records read field
  // by field between batches (those across a refill of the buffer).
  template <class VisitBatch, class Visit>
  void scan_batches(VisitBatch&& visit_batch, Visit&& visit, PhoneList::ReadAs as = PhoneList::ReadAs::kStored);
  // The same, offering the read buffer's bytes from each record on to
  // visit_bytes first, which hands back how many whole records it took
  // (and where the last ended, in CR LF), or none to have them read as
  // scan_batches does.
  struct BytesTaken {
    const char* at;
    std::size_t records;
  };
  template <class VisitBytes, class VisitBatch, class Visit>
  void scan_bytes(VisitBytes&& visit_bytes, VisitBatch&& visit_batch, Visit&& visit,
                  PhoneList::ReadAs as = PhoneList::ReadAs::kStored);
  // The same as scan_bytes, where a large list lies ahead walking its
  // plain records on every core with walker first (PhoneList::walk_in_chunks,
  // each pass as far as reach allows), which is told through
  // before_pass how many records came before each such pass; the others go
  // to visit_bytes, visit_batch and visit.
  template <class VisitBytes, class VisitBatch, class Visit>
  void scan_walking(ChunkWalker& walker, const std::function<void(std::uint64_t)>& before_pass,
                    VisitBytes&& visit_bytes, VisitBatch&& visit_batch, Visit&& visit,
                    const ChunkedPassReach& reach = {});
  // The same as scan, visiting only the records filter accepts; the others
  // are passed over in bulk where they lie in the read buffer, uncopied.
  void scan_matching(const RecordFilter& filter, const std::function<bool(const PhoneRecord&)>& visit,
                     PhoneList::ReadAs as = PhoneList::ReadAs::kStored);
  // The count plain records that lie one after another from offset in the
  // list as it is now, as views good for that call, for a scan that found
  // where they lie in a chunked pass; false, having visited nothing, when
  // the bytes there are not such records (any more), or cannot be read.
  // length: how many bytes they take, where known (0: not known). May be
  // called on several threads at once, once open_for_placed_reads has
  // answered true. Raises nothing.
  bool read_plain_records_at(std::uint64_t offset, std::size_t count, std::uint64_t length,
                             const std::function<void(std::span<const RecordView>)>& visit) const;
  // Opens the list for read_plain_records_at; false when it cannot be.
  // Raises nothing.
  bool open_for_placed_reads();
  // Fails unless the list exists (53).
  void require_existing();
  // Whether the list exists; fails on any other fault than its absence.
  bool exists();
  // Makes an empty list when there is none (import --create): to every
  // reader an empty list and none are the same, but a writer needs one.
  void create_if_missing();
  // Appends one record, on disk when this returns (raises as scan()). A
  // stop requested before it begins stops the run instead. A part of a
  // record found at the list's end and moved to DGLIST.BAD, and a close
  // that failed once the record was stored, are told on standard error;
  // a Ctrl-Z with data after it fails the append, naming its offset.
  void append(const PhoneRecord& record);
  // The same for several records in one write: all of them or none.
  void append(std::span<const PhoneRecord> records);
  // Appends record unless a record on the list holds its number, under one
  // exclusive lock (append_after_look, with scan_matching as the look): the
  // record found, and nothing written; otherwise nothing, with the record
  // on disk and told as append() tells. Fails as append() and scan(); 53
  // on a missing list.
  std::optional<PhoneRecord> append_unless_present(const PhoneRecord& record);
  // PhoneList::append_after_look: look (which scans with
  // PhoneList::ReadAs::kRepaired) and the append of what it answers under
  // one exclusive lock; told as append() tells.
  void append_after_look(const PhoneList::Look& look);
  // For a dry run: tells what the repair of the list's end that the next
  // append makes would do, changing nothing. Fails as append() on a Ctrl-Z
  // with data after it; a missing list is the scan's to meet.
  void tell_repair_due();
  // Appends go only to a file that reads as a phone list unless this is
  // called (--any-file): see PhoneList::set_appends_to_phone_lists_only;
  // the failure says not_a_phone_list_text.
  void write_to_any_file();
  bool writes_to_phone_lists_only() const { return phone_lists_only_; }
  // Holds the exclusive lock for the life of this object, so that a
  // duplicate scan and the appends after it are one step to every other
  // process. Fails on a missing list (53).
  void hold_exclusive_lock();
  // Lets the held lock go; nothing happens when none is held.
  void release_exclusive_lock();

  // Which file the list is now and how long: two equal marks, the second
  // taken under the exclusive lock, mean nothing was added, cut or replaced
  // in between (every writer of the list appends or replaces it under that
  // lock). Nothing when it cannot be told (no list, a disk without file
  // identities).
  struct Mark {
    FileIdentity identity;
    std::uint64_t size = 0;
    friend bool operator==(const Mark&, const Mark&) = default;
  };
  std::optional<Mark> mark();
  // The list's path as it exists now, and its name for messages.
  std::string path() const { return list_.path(); }
  const std::string& name() const { return name_; }

 private:
  void open_for_scan(PhoneList::ReadAs as = PhoneList::ReadAs::kStored);
  // Whether a record follows; record_number names it in a failure.
  bool more_records(long record_number);
  // PhoneList::next_batch; record_number (the first of the batch) names a
  // record that fails.
  PhoneList::Batch next_batch(long record_number);
  // Runs work, turning a raised error into a CliFailure naming the list;
  // record_number, when not 0, names the record being read. A template, so
  // that a scan's work per record is a direct call, not a std::function.
  template <typename Work>
  void run(Work&& work, long record_number = 0);
  // The scans' one loop: each turn offers the list to walk (a chunked
  // pass, answering how many records it took), then to visit_bytes, then
  // reads a batch.
  template <class Walk, class VisitBytes, class VisitBatch, class Visit>
  void scan_turns(Walk&& walk, VisitBytes&& visit_bytes, VisitBatch&& visit_batch, Visit&& visit,
                  PhoneList::ReadAs as);

  void tell(const PhoneList::AppendReport& report);
  std::string fragment_name() const;  // DGLIST.BAD beside the list, for messages
  void tell_data_after_end_mark();

  FileSystem& files_;
  StopsLockWaits lock_wait_watcher_;  // before list_, which uses it
  PhoneList list_;
  std::string name_;
  std::ostream& err_;
  bool told_end_mark_ = false;
  std::chrono::milliseconds lock_wait_limit_;
  StopSignals* stop_signals_;
  std::unique_ptr<File> placed_reads_;  // read_plain_records_at's
  bool phone_lists_only_ = true;
};

template <class VisitBatch, class Visit>
void CliList::scan_batches(VisitBatch&& visit_batch, Visit&& visit, PhoneList::ReadAs as) {
  scan_bytes([](std::string_view) { return BytesTaken{nullptr, 0}; }, visit_batch, visit, as);
}

template <class VisitBytes, class VisitBatch, class Visit>
void CliList::scan_walking(ChunkWalker& walker, const std::function<void(std::uint64_t)>& before_pass,
                           VisitBytes&& visit_bytes, VisitBatch&& visit_batch, Visit&& visit,
                           const ChunkedPassReach& reach) {
  scan_turns(
      [&](long records_before) {
        before_pass(static_cast<std::uint64_t>(records_before));
        return list_.walk_in_chunks(walker, reach);
      },
      visit_bytes, visit_batch, visit, PhoneList::ReadAs::kStored);
}

template <class VisitBytes, class VisitBatch, class Visit>
void CliList::scan_bytes(VisitBytes&& visit_bytes, VisitBatch&& visit_batch, Visit&& visit, PhoneList::ReadAs as) {
  scan_turns([](long) { return std::uint64_t{0}; }, visit_bytes, visit_batch, visit, as);
}

template <class Walk, class VisitBytes, class VisitBatch, class Visit>
void CliList::scan_turns(Walk&& walk, VisitBytes&& visit_bytes, VisitBatch&& visit_batch, Visit&& visit,
                         PhoneList::ReadAs as) {
  open_for_scan(as);
  long record_number = 0;
  for (;;) {
    stop_if_requested(stop_signals_);
    if (!more_records(record_number + 1)) break;
    if (const std::uint64_t walked = walk(record_number)) {
      record_number += static_cast<long>(walked);
      continue;
    }
    const BytesTaken taken = visit_bytes(list_.buffered_bytes());
    if (taken.records != 0) {
      list_.move_past_buffered_records(taken.at);
      record_number += static_cast<long>(taken.records);
      continue;
    }
    const PhoneList::Batch batch = next_batch(record_number + 1);
    record_number += static_cast<long>(batch.records.size());
    if (!(batch.in_buffer ? visit_batch(batch.records) : visit(batch.records.front()))) break;
  }
  list_.close_list();
}

template <class Visit>
void CliList::scan_views(Visit&& visit, PhoneList::ReadAs as) {
  scan_batches(
      [&](std::span<const RecordView> batch) {
        for (const RecordView& record : batch) {
          if (!visit(record)) return false;
        }
        return true;
      },
      visit, as);
}

}  // namespace dg
