#include "store/record_writer.h"

#include "store/field_reader.h"
#include "store/phone_list.h"

namespace dg {

namespace {
constexpr char kLineEnd[] = "\r\n";
}  // namespace

void RecordWriter::write(File& file, const PhoneRecord& record, StepRunner& steps) {
  lines_ = {stored_form(record.number), stored_form(record.real_name), stored_form(record.handle)};
  lines_on_disk_ = 0;
  cut_pending_ = false;
  unfinished_ = true;
  // Steps 0 to 2 write the lines, step 3 syncs: the record is on disk
  // before anything reports it done.
  for (int step = 0; step <= kLines; ++step) {
    steps.run_step([&] { run_step(file, step); });
  }
  unfinished_ = false;
}

// Brings the lines before this step back into the file if a failure cut
// them away, then does the step's own work.
void RecordWriter::run_step(File& file, int step) {
  try {
    if (!locked_) take_lock(file);
    if (cut_pending_) {
      file.truncate(record_start_);
      cut_pending_ = false;
      lines_on_disk_ = 0;
    }
    while (lines_on_disk_ < step) write_line(file, lines_on_disk_);
    if (step < kLines) {
      write_line(file, step);
    } else {
      file.sync();
    }
  } catch (...) {
    cut_back(file);
    throw;
  }
}

// The record begins where the file ends once the lock is held; another
// writer may have added to it while it was unlocked.
void RecordWriter::take_lock(File& file) {
  file.lock(LockMode::kExclusive);
  try {
    record_start_ = file.size();
    cut_trailing_end_of_data_marks(file);
  } catch (...) {
    try {
      file.unlock();
    } catch (...) {
      // The size's error is the one to report.
    }
    throw;
  }
  locked_ = true;
  lines_on_disk_ = 0;
}

// A list brought from a DOS machine may end in Ctrl-Z marks. The reader
// stops at the first one, so a record written after them would be stored
// but never read again: the marks, which carry no data, are cut off first.
// A Ctrl-Z further inside the file is left alone; what follows it is not
// the program's to judge.
void RecordWriter::cut_trailing_end_of_data_marks(File& file) {
  std::uint64_t end = record_start_;
  char last = 0;
  while (end > 0 && file.read_at(end - 1, &last, 1) == 1 && last == kEndOfData) --end;
  if (end == record_start_) return;
  file.truncate(end);
  record_start_ = end;
}

// Two writes, the text and its line end, as a line has always been written.
void RecordWriter::write_line(File& file, int line) {
  const std::string& text = lines_[line];
  file.write(text.data(), text.size());
  file.write(kLineEnd, 2);
  lines_on_disk_ = line + 1;
}

void RecordWriter::cut_back(File& file) noexcept {
  if (!locked_) return;
  try {
    file.truncate(record_start_);
  } catch (...) {
    // Keep the lock so that nobody reads the fragment; the retry or the
    // abandon cuts again.
    cut_pending_ = true;
    return;
  }
  lines_on_disk_ = 0;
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
  lines_on_disk_ = 0;
  release(file);
}

}  // namespace dg
