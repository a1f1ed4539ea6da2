#pragma once
// Removing and changing records of the phone list. The list is read once
// under its exclusive lock to find the records that change; then a new list
// is made (store/files/file_replacement.h) in which every other record, and
// whatever follows the end of the data, is a copy of the old bytes: odd line
// ends, quotes and blanks of a list from a DOS machine stay as they stood.
// Only a changed record is written anew, in the form append writes.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/lock_wait_watcher.h"
#include "platform/file_system.h"
#include "store/files/file_replacement.h"
#include "store/list/phone_record.h"

namespace dg {

// What becomes of one record.
struct RecordFate {
  enum class Kind { kKeep, kRemove, kReplace };
  Kind kind = Kind::kKeep;
  PhoneRecord replacement;  // for kReplace
};

// A record that changes: where it stands and what becomes of it.
struct RecordChange {
  long record_number;  // 1 for the first record of the list
  PhoneRecord before;
  RecordFate fate;
  std::uint64_t begin;  // its bytes in the list: [begin, end)
  std::uint64_t end;
};

class ListRewrite {
 public:
  using Decide = std::function<RecordFate(const PhoneRecord&)>;

  // Takes the list's exclusive lock, as FileReplacement does (53 for a
  // missing list, 24 when the wait runs out; watcher hears of the wait).
  ListRewrite(FileSystem& files, const std::string& path, std::optional<std::chrono::milliseconds> wait_limit,
              LockWaitWatcher* watcher = nullptr);

  // Reads every record, asking decide what becomes of each. A list that
  // ends inside a record keeps that part as it stands, after the records
  // (torn_end() is true then). A read that fails raises its error,
  // record_number() naming the record; nothing has changed then.
  void read(const Decide& decide);
  // The records that change, in list order.
  const std::vector<RecordChange>& changes() const { return changes_; }
  // The record being read when read() failed or the data ended inside it,
  // else how many it read.
  long record_number() const { return record_number_; }
  bool torn_end() const { return torn_end_; }
  // The Ctrl-Z at which read() found the data ending, when more than further
  // marks follows it: what follows is never read (nor changed), and the
  // sysop should hear of it as every reader says it.
  std::optional<std::uint64_t> data_after_end_mark() const { return data_after_end_mark_; }

  // Writes the new list and puts it in place of the old one; raises as
  // FileReplacement::replace (the old list stays as it was, unless only the
  // folder's sync failed). Nothing is written when nothing changes.
  void commit();
  bool replaced() const { return replacement_.replaced(); }

 private:
  void write_new_list(File& out);
  void copy_range(File& out, std::uint64_t begin, std::uint64_t end);

  FileReplacement replacement_;
  std::vector<RecordChange> changes_;
  long record_number_ = 0;
  bool torn_end_ = false;
  std::optional<std::uint64_t> data_after_end_mark_;
};

}  // namespace dg
