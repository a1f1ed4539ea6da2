#include "store/list/record_writer.h"

#include <algorithm>
#include <vector>

#include "base/path_text.h"
#include "store/list/end_mark_watch.h"
#include "store/list/list_format.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {
constexpr std::uint64_t kPageSize = 4096;
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

// The list's data up to data_end with a CR LF after it: what the list would
// be once the line end is added. Only reading differs from the list.
class WithLineEnd final : public ForwardingFile {
 public:
  WithLineEnd(File& list, std::uint64_t data_end) : ForwardingFile(list), data_end_(data_end) {}
  std::uint64_t size() override { return data_end_ + 2; }
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t count = read_at(position_, buffer, size);
    position_ += count;
    return count;
  }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::size_t count = 0;
    if (offset < data_end_) {
      const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, data_end_ - offset));
      count = target().read_at(offset, buffer, wanted);
      if (count < wanted) return count;
    }
    for (std::uint64_t at = offset + count; count < size && at < data_end_ + 2; ++at, ++count) {
      buffer[count] = kLineEnd[at - data_end_];
    }
    return count;
  }

 private:
  std::uint64_t data_end_;
  std::uint64_t position_ = 0;
};

// Whether the last record lacks nothing but its final line end: the data
// does not end in one, and with CR LF added it ends where a record ends.
bool lacks_only_line_end(File& list, const ListEnd& end) {
  char last = 0;
  if (end.data_end == 0 || list.read_at(end.data_end - 1, &last, 1) != 1) return false;
  if (last == '\r' || last == '\n') return false;
  WithLineEnd completed(list, end.data_end);
  const ListEnd after = find_end_by_reading_rules(completed, end.boundary);
  return !after.torn() && after.whole_end == end.data_end + 2;
}

std::optional<EndRepair> repair_for(File& file, const ListEnd& end) {
  if (!end.torn()) return std::nullopt;
  const auto kind =
      lacks_only_line_end(file, end) ? EndRepair::Kind::kLineEndAdded : EndRepair::Kind::kPartMovedAside;
  EndRepair repair;
  repair.kind = kind;
  repair.offset = end.whole_end;
  repair.length = end.data_end - end.whole_end;
  repair.lines = end.tail_lines;
  return repair;
}

}  // namespace

std::optional<EndRepair> end_repair_due(File& file, const RecordBoundary& start) {
  const ListEnd end = find_list_end(file, start);
  if (end.end_mark && data_after_mark(file, *end.end_mark)) throw DataAfterEndMark(*end.end_mark);
  std::optional<EndRepair> due = repair_for(file, end);
  if (due) due->list = file.identity();
  if (due && due->kind == EndRepair::Kind::kLineEndAdded) {
    due->completed_record.resize(static_cast<std::size_t>(due->length));
    due->completed_record.resize(
        file.read_at(due->offset, due->completed_record.data(), due->completed_record.size()));
    due->completed_record += kLineEnd;
  }
  return due;
}

std::string unfinished_record_words(const EndRepair& repair) {
  const auto count = [](std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + (n == 1 ? one : many);
  };
  return count(repair.lines, " line (", " lines (") + count(repair.length, " byte)", " bytes)") +
         " of an unfinished record";
}

void append_stored_lines(std::string& lines, const PhoneRecord& record) {
  for (const std::string* field : {&record.number, &record.real_name, &record.handle}) {
    lines += stored_form(*field);
    lines += kLineEnd;
  }
}

std::string stored_lines(std::span<const PhoneRecord> records) {
  std::string lines;
  for (const PhoneRecord& record : records) append_stored_lines(lines, record);
  return lines;
}

void RecordWriter::write(File& file, std::span<const PhoneRecord> records, StepRunner& steps, EndCheck check,
                         const PartKeeper& keep_part, const std::optional<ListPlace>& place) {
  bytes_.clear();
  for (const PhoneRecord& record : records) append_stored_lines(bytes_, record);
  record_count_ = records.size();
  place_.reset();
  if (place) place_.emplace(*place);
  replaced_ = false;
  new_identity_.reset();
  on_disk_ = false;
  cut_pending_ = false;
  unfinished_ = true;
  repair_.reset();
  end_changed_ = false;
  // The write, then the sync: the records are on disk before anything
  // reports them done.
  steps.run_step([&] { run_step(file, Step::kWrite, check, keep_part); });
  steps.run_step([&] { run_step(file, Step::kSync, check, keep_part); });
  unfinished_ = false;
  remember_end(file);
}

// The bytes before the end are read back from the file where bytes_ do
// not reach: a write of no records (the end check alone) has none of its
// own. A replaced list holds the same bytes before the records as the file
// it replaced.
void RecordWriter::remember_end(File& file) {
  known_end_.reset();
  const std::uint64_t end = record_start_ + bytes_.size();
  known_tail_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(end, kKnownTailLength)));
  const std::size_t own = std::min(known_tail_.size(), bytes_.size());
  const std::size_t before = known_tail_.size() - own;
  try {
    if (file.read_at(record_start_ - before, known_tail_.data(), before) != before) return;
    known_identity_ = replaced_ ? new_identity_ : file.identity();
  } catch (const RaisedError&) {
    return;  // the next end check reads the whole list
  }
  std::copy(bytes_.end() - static_cast<std::ptrdiff_t>(own), bytes_.end(),
            known_tail_.begin() + static_cast<std::ptrdiff_t>(before));
  // A later check goes on from here only where both rules see a record's end.
  if (!scanned_end_agrees_) return;
  known_end_ = bytes_.empty() ? scanned_end_ : RecordBoundary{end, RecordBoundary::LineEndOwed::kLineFeeds};
}

// A batch that a kill could cut between pages goes whole by replacement.
bool RecordWriter::whole_by_replacement() const {
  if (!place_ || record_count_ < 2) return false;
  return record_start_ % kPageSize + bytes_.size() > kPageSize;
}

// The list's bytes up to where the records begin, then the records, in a
// file nobody else can have opened or named until it is put in place.
// Dropped before that, it goes with its descriptor: the list stays as it
// was.
void RecordWriter::replace_with_records(File& file) {
  const std::string path = place_->files.link_target(place_->path);
  try {
    replace_with_records(file, path);
  } catch (const RaisedError& error) {
    // The new file has no name of its own yet: its failure is the list's.
    throw RaisedError(error.number(), error.system_error(), place_->path);
  }
}

void RecordWriter::replace_with_records(File& file, const std::string& path) {
  std::unique_ptr<File> out = place_->files.create_unnamed(path);
  if (const std::optional<FileAccess> access = file.access()) out->set_access(*access);
  std::vector<char> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyChunk, record_start_)));
  for (std::uint64_t at = 0; at < record_start_;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), record_start_ - at));
    const std::size_t got = file.read_at(at, chunk.data(), wanted);
    if (got == 0) throw RaisedError(error_number::kInputPastEnd);
    out->write(chunk.data(), got);
    at += got;
  }
  out->write(bytes_.data(), bytes_.size());
  out->sync();
  out->put_in_place(path);
  replaced_ = true;
  new_identity_ = out->identity();
  try {
    out->close();
  } catch (const RaisedError&) {
    // Synced and in place already: nothing is lost.
  }
}

// Brings the records back into the file if a failure cut them away, then
// does the step's own work.
void RecordWriter::run_step(File& file, Step step, EndCheck check, const PartKeeper& keep_part) {
  try {
    if (!locked_) lock_and_repair_end(file, check, keep_part);
    if (cut_pending_) {
      file.truncate(record_start_);
      cut_pending_ = false;
      on_disk_ = false;
    }
    if (!on_disk_) {
      if (whole_by_replacement()) {
        replace_with_records(file);
      } else {
        file.write(bytes_.data(), bytes_.size());
      }
      on_disk_ = true;
    }
    // A check of the end that changed nothing has nothing to sync.
    if (step == Step::kSync && replaced_) {
      place_->files.sync_directory(folder_of(place_->files.link_target(place_->path)));
    } else if (step == Step::kSync && (!bytes_.empty() || end_changed_)) {
      file.sync();
    }
  } catch (...) {
    // Once the new file is in place the records are the list's; the lock
    // is kept for the retry of the folder's sync, or the abandon.
    if (!replaced_) cut_back(file);
    throw;
  }
}

// The records begin where the file's last whole record ends once the lock
// is held; another writer may have added to it while it was unlocked.
void RecordWriter::lock_and_repair_end(File& file, EndCheck check, const PartKeeper& keep_part) {
  file.lock(LockMode::kExclusive);
  try {
    record_start_ = file.size();
    // Refused before the end is touched, whether or not this batch ends
    // up replacing the list: a batch is refused on such a list alike.
    if (place_ && record_count_ > 1) {
      if (const std::optional<std::uint64_t> links = file.link_count(); links && *links > 1) {
        throw FileHasOtherNames(place_->files.link_target(place_->path), *links);
      }
    }
    repair_end(file, check, keep_part);
  } catch (...) {
    try {
      file.unlock();
    } catch (...) {
      // The first error is the one to report.
    }
    throw;
  }
  locked_ = true;
  on_disk_ = false;
}

// A list brought from a DOS machine may end in Ctrl-Z marks. The reader
// stops at the first one, so a record written after them would be stored
// but never read again: the marks, which carry no data, are cut off first.
void RecordWriter::cut_trailing_end_of_data_marks(File& file) {
  std::uint64_t end = record_start_;
  char last = 0;
  while (end > 0 && file.read_at(end - 1, &last, 1) == 1 && last == kEndMark) --end;
  if (end == record_start_) return;
  file.truncate(end);
  record_start_ = end;
  end_changed_ = true;
}

// See EndRepair. A Ctrl-Z with data after it refuses the append, as a
// file that is not a phone list does where check asks; both before
// anything is changed. The scan stops at the first Ctrl-Z, so it finds the
// same end before the marks alone at the very end are cut as after.
void RecordWriter::repair_end(File& file, EndCheck check, const PartKeeper& keep_part) {
  const RecordBoundary start = scan_start(file, record_start_);
  const ListEnd end = find_list_end(file, start);
  if (check == EndCheck::kRepairPhoneListOnly && end.odd_number) {
    // Counted from the first record, which a scan that went on from this
    // writer's last records did not see.
    const ListEnd counted = start.offset == 0 ? end : find_list_end(file);
    const ListEnd::OddNumber& odd = counted.odd_number ? *counted.odd_number : *end.odd_number;
    throw NotAPhoneList(odd.record, odd.number);
  }
  if (end.end_mark && data_after_mark(file, *end.end_mark)) throw DataAfterEndMark(*end.end_mark);
  cut_trailing_end_of_data_marks(file);
  scanned_end_ = end.boundary;
  scanned_end_agrees_ = end.rules_agree;
  const std::optional<EndRepair> due = repair_for(file, end);
  if (!due) return;
  if (due->kind == EndRepair::Kind::kLineEndAdded) {
    file.write(kLineEnd.data(), kLineEnd.size());
    record_start_ = end.data_end + kLineEnd.size();
    scanned_end_ = RecordBoundary{record_start_, RecordBoundary::LineEndOwed::kLineFeeds};
    scanned_end_agrees_ = false;  // the completed record may be lines of another shape
  } else {
    std::string part(static_cast<std::size_t>(due->length), '\0');
    part.resize(file.read_at(due->offset, part.data(), part.size()));
    const std::optional<FileAccess> access = file.access();
    keep_part(CutPart{part, due->offset, record_start_, file.identity(), access ? access->owner : std::nullopt});
    file.truncate(due->offset);
    record_start_ = due->offset;
  }
  repair_ = due;
  end_changed_ = true;
}

// Reads on from this writer's last records when the file still holds them
// where they were written; otherwise from the first byte.
RecordBoundary RecordWriter::known_boundary(File& file) const { return scan_start(file, file.size()); }

RecordBoundary RecordWriter::scan_start(File& file, std::uint64_t size) const {
  if (!known_end_ || size < known_end_->offset) return {};
  if (known_identity_ && file.identity() != known_identity_) return {};
  std::string tail(known_tail_.size(), '\0');
  const std::uint64_t tail_offset = known_end_->offset - known_tail_.size();
  if (file.read_at(tail_offset, tail.data(), tail.size()) != tail.size() || tail != known_tail_) return {};
  return *known_end_;
}

void RecordWriter::cut_back(File& file) noexcept {
  if (!locked_) return;
  try {
    file.truncate(record_start_);
  } catch (...) {
    // Keep the lock so that nobody reads the part; the retry or the
    // abandon cuts again.
    cut_pending_ = true;
    return;
  }
  on_disk_ = false;
  cut_pending_ = false;
  release(file);
}

void RecordWriter::release(File& file) noexcept {
  if (!locked_) return;
  locked_ = false;
  try {
    file.unlock();
  } catch (...) {
    // Closing the file releases the lock in any case.
  }
}

void RecordWriter::abandon(File& file) noexcept {
  if (unfinished_ && locked_ && !replaced_) {
    try {
      file.truncate(record_start_);
    } catch (...) {
      // Nothing more can be done; the close below still lets the lock go.
    }
  }
  unfinished_ = false;
  cut_pending_ = false;
  on_disk_ = false;
  release(file);
}

}  // namespace dg
