#include "store/record_writer.h"

#include "store/field_reader.h"
#include "store/phone_list.h"

namespace dg {

namespace {
constexpr char kLineEnd[] = "\r\n";
}  // namespace

std::string stored_lines(std::span<const PhoneRecord> records) {
  std::string lines;
  for (const PhoneRecord& record : records) {
    for (const std::string* field : {&record.number, &record.real_name, &record.handle}) {
      lines += stored_form(*field);
      lines += kLineEnd;
    }
  }
  return lines;
}

void RecordWriter::write(File& file, std::span<const PhoneRecord> records, StepRunner& steps, EndCheck check,
                         const FragmentKeeper& keep_fragment) {
  bytes_ = stored_lines(records);
  on_disk_ = false;
  cut_pending_ = false;
  unfinished_ = true;
  moved_.reset();
  end_changed_ = false;
  // The write, then the sync: the records are on disk before anything
  // reports them done.
  steps.run_step([&] { run_step(file, false, check, keep_fragment); });
  steps.run_step([&] { run_step(file, true, check, keep_fragment); });
  unfinished_ = false;
  remember_end(file);
}

// The bytes before the end are read back rather than taken from bytes_:
// a write of no records (the end check alone) has none of its own.
void RecordWriter::remember_end(File& file) {
  known_end_.reset();
  const std::uint64_t end = record_start_ + bytes_.size();
  known_tail_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(end, kKnownTailLength)));
  try {
    if (file.read_at(end - known_tail_.size(), known_tail_.data(), known_tail_.size()) != known_tail_.size())
      return;
    known_identity_ = file.identity();
  } catch (const RaisedError&) {
    return;  // the next end check reads the whole list
  }
  known_end_ = bytes_.empty() ? scanned_end_ : RecordBoundary{end, RecordBoundary::LineEndOwed::kLineFeeds};
}

// Brings the records back into the file if a failure cut them away, then
// does the step's own work.
void RecordWriter::run_step(File& file, bool sync_step, EndCheck check, const FragmentKeeper& keep_fragment) {
  try {
    if (!locked_) take_lock(file, check, keep_fragment);
    if (cut_pending_) {
      file.truncate(record_start_);
      cut_pending_ = false;
      on_disk_ = false;
    }
    if (!on_disk_) {
      if (!bytes_.empty()) file.write(bytes_.data(), bytes_.size());
      on_disk_ = true;
    }
    // A check of the end that changed nothing has nothing to sync.
    if (sync_step && (!bytes_.empty() || end_changed_)) file.sync();
  } catch (...) {
    cut_back(file);
    throw;
  }
}

// The records begin where the file's last whole record ends once the lock
// is held; another writer may have added to it while it was unlocked.
void RecordWriter::take_lock(File& file, EndCheck check, const FragmentKeeper& keep_fragment) {
  file.lock(LockMode::kExclusive);
  try {
    record_start_ = file.size();
    if (check == EndCheck::kMend) {
      cut_trailing_end_of_data_marks(file);
      make_end_whole(file, keep_fragment);
    }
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
  while (end > 0 && file.read_at(end - 1, &last, 1) == 1 && last == kEndOfData) --end;
  if (end == record_start_) return;
  file.truncate(end);
  record_start_ = end;
  end_changed_ = true;
}

// Where the list ends inside a record, the part is moved to the side file
// (kept first, so that a failure or a crash in between loses nothing) and
// cut off. A Ctrl-Z further inside the file is left alone, with everything
// after it: what follows it is not the program's to judge, so nothing is
// appended.
void RecordWriter::make_end_whole(File& file, const FragmentKeeper& keep_fragment) {
  const ListEnd end = find_list_end(file, scan_start(file));
  if (end.end_mark) throw DataAfterEndMark(*end.end_mark);
  scanned_end_ = end.boundary;
  if (!end.torn()) return;
  std::string fragment(static_cast<std::size_t>(end.data_end - end.whole_end), '\0');
  fragment.resize(file.read_at(end.whole_end, fragment.data(), fragment.size()));
  keep_fragment(fragment);
  file.truncate(end.whole_end);
  record_start_ = end.whole_end;
  moved_ = MovedFragment{end.whole_end, fragment.size()};
  end_changed_ = true;
}

// Reads on from this writer's last records when the file still holds them
// where they were written; otherwise from the first byte.
RecordBoundary RecordWriter::scan_start(File& file) {
  if (!known_end_ || record_start_ < known_end_->offset) return {};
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
  if (unfinished_ && locked_) {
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
