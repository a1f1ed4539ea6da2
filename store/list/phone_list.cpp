#include "store/list/phone_list.h"

#include <array>
#include <optional>
#include <utility>

#include "base/path_text.h"
#include "platform/raised_error.h"
#include "store/files/file_replacement.h"
#include "store/files/lock_policy.h"
#include "store/list/cut_part_entry.h"
#include "store/list/end_mark_watch.h"
#include "store/list/field_reader.h"
#include "store/list/list_backup.h"
#include "store/list/record_writer.h"
#include "store/list/repaired_view.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {

enum class Mode { kClosed, kReading, kWriting };
enum class WriteOpening { kAppend, kCreate };

// The file's own name, without its folder.
std::string name_in_folder(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

struct PhoneList::State {
  State(FileSystem& file_system, std::string list_directory)
      : files(file_system), directory(std::move(list_directory)) {}

  std::string list_path() const;
  void ensure_closed() const;
  void open_for_reading(PhoneList::ReadAs as, const std::optional<PhoneList::ListMark>& from = std::nullopt);
  std::optional<PhoneRecord> first_with_number(const std::string& number,
                                               const std::optional<PhoneList::ListMark>& from, StepRunner& steps);
  void note_end();
  FieldReader& reader_for_reading();
  PhoneList::AppendReport write_records(std::span<const PhoneRecord> records, StepRunner& steps,
                                        WriteOpening opening);
  PhoneList::AppendReport write_to_open_file(std::span<const PhoneRecord> records, StepRunner& steps,
                                             WriteOpening opening);
  std::string list_directory() const;
  std::string fragment_path() const;
  void keep_part(const CutPart& part);
  void open_for_writing(WriteOpening opening);
  void close();
  void discard() noexcept;
  void hold_exclusive_lock();
  void release_exclusive_lock() noexcept;

  FileSystem& files;
  std::string directory;
  std::optional<std::string> exact_path;
  std::unique_ptr<File> file;
  Mode mode = Mode::kClosed;
  std::unique_ptr<FieldReader> reader;  // made by the first open for reading
  // What next_batch() hands out, and the record it read by fields.
  static constexpr std::size_t kRecordBatch = 512;
  std::array<RecordView, kRecordBatch> batch;
  PhoneRecord unbuffered;
  RecordWriter writer;
  LockPolicy lock_policy;
  std::unique_ptr<File> lock_holder;  // open while the exclusive lock is held
  bool end_noted = false;
  std::optional<std::uint64_t> data_after_mark_at;
  std::optional<PhoneList::ListMark> pass_end;
};

std::string PhoneList::State::list_path() const {
  if (exact_path) return *exact_path;
  const std::optional<std::string> found = files.find_any_case(directory, kPhoneListName);
  return path_in(directory, found.value_or(kPhoneListName));
}

void PhoneList::State::ensure_closed() const {
  if (file) throw RaisedError(error_number::kFileAlreadyOpen);
}

// A pass that goes on from a mark reads by read_at without locks of its
// own: it runs under the exclusive lock this list holds.
void PhoneList::State::open_for_reading(PhoneList::ReadAs as, const std::optional<PhoneList::ListMark>& from) {
  ensure_closed();
  const std::string path = list_path();
  std::unique_ptr<File> opened =
      with_lock_policy(files.open_for_reading(path), lock_policy, {files, path, ListName::Opening::kReading});
  if (as == PhoneList::ReadAs::kRepaired) {
    opened->lock(LockMode::kShared);
    std::optional<EndRepair> due;
    try {
      due = dg::end_repair_due(*opened);
    } catch (...) {
      opened->unlock();
      throw;
    }
    opened->unlock();
    if (due) opened = repaired_view(std::move(opened), *due);
  }
  end_noted = false;
  data_after_mark_at.reset();
  pass_end.reset();
  if (!reader) reader = std::make_unique<FieldReader>();
  const bool goes_on = from && from->list && from->list == opened->identity() && from->end.offset != 0 &&
                       from->end.offset <= opened->size();
  if (goes_on) {
    reader->start_locked_by_caller(*opened, from->end);
  } else {
    reader->start(*opened);
  }
  file = std::move(opened);
  mode = Mode::kReading;
}

std::optional<PhoneRecord> PhoneList::State::first_with_number(const std::string& number,
                                                               const std::optional<PhoneList::ListMark>& from,
                                                               StepRunner& steps) {
  steps.run_step([&] { open_for_reading(PhoneList::ReadAs::kRepaired, from); });
  const RecordFilter same_number = RecordFilter::same_number(read_back_form(number));
  PhoneRecord record;
  for (;;) {
    bool at_end = false;
    steps.run_step([&] { at_end = reader_for_reading().at_end(); });
    if (at_end) break;
    RecordView found;
    const FieldReader::BufferedScan scan = reader->scan_buffered(same_number, found);
    if (scan.found) {
      close();
      return PhoneRecord{std::string(found.number), std::string(found.real_name), std::string(found.handle)};
    }
    if (scan.passed_over != 0) continue;
    steps.run_step([&] { reader->read_field(record.number); });
    steps.run_step([&] { reader->read_field(record.real_name); });
    steps.run_step([&] { reader->read_field(record.handle); });
    if (same_number.accepts(record)) {
      close();
      return record;
    }
  }
  close();
  return std::nullopt;
}

// Once per pass, where it ends: a look past a Ctrl-Z for data after it.
void PhoneList::State::note_end() {
  if (end_noted) return;
  end_noted = true;
  // The reader stops at the first Ctrl-Z it reads, and says where it was.
  const std::optional<std::uint64_t> end_mark = reader->end_mark_offset();
  if (!end_mark) {
    pass_end = PhoneList::ListMark{file->identity(), reader->next_boundary()};
    return;
  }
  try {
    if (data_after_mark(*file, *end_mark)) data_after_mark_at = end_mark;
  } catch (const RaisedError&) {
    // Only a notice is lost; the pass itself has ended well.
  }
}

FieldReader& PhoneList::State::reader_for_reading() {
  if (mode != Mode::kReading) throw RaisedError(error_number::kBadFileMode);
  return *reader;
}

void PhoneList::State::open_for_writing(WriteOpening opening) {
  ensure_closed();
  const std::string path = list_path();
  // An append goes to whatever file the name leads to once it is locked;
  // a list created afresh is nobody else's until it is put in place whole.
  file = opening == WriteOpening::kAppend ? with_lock_policy(files.open_for_appending(path), lock_policy,
                                                             {files, path, ListName::Opening::kAppending})
                                          : with_lock_policy(files.create_unnamed(folder_of(path)), lock_policy,
                                                             {files, path, ListName::Opening::kCreating});
  mode = Mode::kWriting;
}

// The open, the records' steps and the close; records given up on the way
// are cut back and the file closed before the exception goes on. A close
// that fails once the records are on disk is reported, for the caller to
// tell, not raised (they are stored, and a retry of the whole would store
// them twice).
PhoneList::AppendReport PhoneList::State::write_records(std::span<const PhoneRecord> records, StepRunner& steps,
                                                        WriteOpening opening) {
  steps.run_step([&] { open_for_writing(opening); });
  return write_to_open_file(records, steps, opening);
}

PhoneList::AppendReport PhoneList::State::write_to_open_file(std::span<const PhoneRecord> records,
                                                             StepRunner& steps, WriteOpening opening) {
  PhoneList::AppendReport report;
  try {
    const auto check =
        opening == WriteOpening::kAppend ? RecordWriter::EndCheck::kRepair : RecordWriter::EndCheck::kNone;
    // An append's batch may be made whole by replacing the list's file.
    std::optional<ListPlace> place;
    if (opening == WriteOpening::kAppend) place.emplace(ListPlace{files, list_path()});
    writer.write(
        *file, records, steps, check, [this](const CutPart& part) { keep_part(part); }, place);
    report.repair = writer.end_repair();
    if (opening == WriteOpening::kCreate) {
      // Whatever stands at the name (an old list, a link) is replaced, never
      // opened or followed.
      const std::string path = list_path();
      steps.run_step([&] { file->put_in_place(path); });
      steps.run_step([&] { files.sync_directory(folder_of(path)); });
    }
  } catch (...) {
    discard();
    throw;
  }
  try {
    steps.run_step([&] { close(); });
  } catch (const RaisedError& error) {
    discard();
    report.close_error = error.number();
  } catch (...) {
    discard();
    throw;
  }
  return report;
}

std::string PhoneList::State::list_directory() const { return exact_path ? folder_of(*exact_path) : directory; }

std::string PhoneList::State::fragment_path() const {
  const std::string folder = list_directory();
  const std::optional<std::string> found = files.find_any_case(folder, kFragmentFileName);
  return path_in(folder, found.value_or(kFragmentFileName));
}

// Appended, never overwritten: an earlier rescue stays too. The side file
// stands in the list's folder, which others may write: it is never opened
// through a link, nor appended to when someone else's.
void PhoneList::State::keep_part(const CutPart& part) {
  std::unique_ptr<File> side = files.open_side_file(fragment_path(), part.list_owner);
  keep_entry_once(*side, cut_part_entry(name_in_folder(list_path()), part));
  side->close();
}

void PhoneList::State::close() {
  if (!file) return;
  if (mode == Mode::kWriting) writer.abandon(*file);  // only unlocks a finished record
  file->close();
  file.reset();
  mode = Mode::kClosed;
}

void PhoneList::State::discard() noexcept {
  if (!file) return;
  if (mode == Mode::kWriting) writer.abandon(*file);
  try {
    file->close();
  } catch (...) {
    // Dropping the file below closes it quietly.
  }
  file.reset();
  mode = Mode::kClosed;
}

// The lock is taken through a file of its own, opened for reading: an
// advisory lock does not care how its file was opened.
void PhoneList::State::hold_exclusive_lock() {
  if (lock_holder) throw RaisedError(error_number::kFileAlreadyOpen);
  const std::string path = list_path();
  std::unique_ptr<File> holder =
      with_lock_policy(files.open_for_reading(path), lock_policy, {files, path, ListName::Opening::kReading});
  holder->lock(LockMode::kExclusive);
  lock_holder = std::move(holder);
  lock_policy.exclusive_held = true;
}

void PhoneList::State::release_exclusive_lock() noexcept {
  if (!lock_holder) return;
  lock_policy.exclusive_held = false;
  try {
    lock_holder->unlock();
    lock_holder->close();
  } catch (...) {
    // Dropping the file below closes it, which lets the lock go.
  }
  lock_holder.reset();
}

PhoneList::PhoneList(FileSystem& files, std::string directory)
    : state_(std::make_unique<State>(files, std::move(directory))) {}

PhoneList PhoneList::at_path(FileSystem& files, std::string path) {
  PhoneList list(files);
  list.state_->exact_path = std::move(path);
  return list;
}

PhoneList::~PhoneList() {
  if (!state_) return;
  state_->discard();
  state_->release_exclusive_lock();
}

PhoneList::PhoneList(PhoneList&&) noexcept = default;

void PhoneList::open_list_for_reading(ReadAs as) { state_->open_for_reading(as); }

std::optional<PhoneList::ListMark> PhoneList::pass_end() const { return state_->pass_end; }

bool PhoneList::list_at_end() {
  const bool at_end = state_->reader_for_reading().at_end();
  if (at_end) state_->note_end();
  return at_end;
}

std::optional<std::uint64_t> PhoneList::data_after_end_mark() const { return state_->data_after_mark_at; }

void PhoneList::read_field(std::string& field) { state_->reader_for_reading().read_field(field); }

// A record that lies wholly in the read buffer cannot fail, so it is read
// in one go; any other is read field by field, each a step of its own.
void PhoneList::read_record(PhoneRecord& record, StepRunner& steps) {
  if (state_->mode == Mode::kReading &&
      state_->reader->read_record_within_buffer(record.number, record.real_name, record.handle)) {
    return;
  }
  read_record_by_fields(record, steps);
}

void PhoneList::read_record_by_fields(PhoneRecord& record, StepRunner& steps) {
  steps.run_step([&] { read_field(record.number); });
  steps.run_step([&] { read_field(record.real_name); });
  steps.run_step([&] { read_field(record.handle); });
}

// The bulk scan first: a record read by fields is one that does not lie
// wholly in the buffer (or a field read that failed, taken up again).
PhoneList::Match PhoneList::next_match(const RecordFilter& filter, PhoneRecord& record, StepRunner& steps) {
  RecordView found;
  const FieldReader::BufferedScan scan = state_->reader_for_reading().scan_buffered(filter, found);
  if (scan.found) {
    FieldReader::copy_field(record.number, found.number);
    FieldReader::copy_field(record.real_name, found.real_name);
    FieldReader::copy_field(record.handle, found.handle);
    return Match{scan.passed_over, true};
  }
  if (scan.passed_over != 0) return Match{scan.passed_over, false};
  read_record_by_fields(record, steps);
  if (filter.accepts(record)) return Match{0, true};
  return Match{1, false};
}

PhoneList::Batch PhoneList::next_batch(StepRunner& steps) {
  State& state = *state_;
  const std::size_t count =
      state.reader_for_reading().take_buffered_records(state.batch.data(), State::kRecordBatch);
  if (count != 0) return Batch{{state.batch.data(), count}, true};
  read_record_by_fields(state.unbuffered, steps);
  state.batch[0] = RecordView::of(state.unbuffered);
  return Batch{{state.batch.data(), 1}, false};
}

std::string_view PhoneList::buffered_bytes() { return state_->reader_for_reading().buffered_bytes(); }

void PhoneList::move_past_buffered_records(const char* at) {
  state_->reader_for_reading().move_past_buffered_records(at);
}

PhoneRecord PhoneList::read_record(StepRunner& steps) {
  PhoneRecord record;
  read_record(record, steps);
  return record;
}

PhoneList::AppendReport PhoneList::append_record(const PhoneRecord& record, StepRunner& steps) {
  return append_records(std::span<const PhoneRecord>(&record, 1), steps);
}

PhoneList::AppendReport PhoneList::append_records(std::span<const PhoneRecord> records, StepRunner& steps) {
  return state_->write_records(records, steps, WriteOpening::kAppend);
}

std::optional<EndRepair> PhoneList::end_repair_due() {
  state_->ensure_closed();
  const std::string path = state_->list_path();
  std::unique_ptr<File> file = with_lock_policy(state_->files.open_for_reading(path), state_->lock_policy,
                                                {state_->files, path, ListName::Opening::kReading});
  file->lock(LockMode::kShared);
  std::optional<EndRepair> due = dg::end_repair_due(*file);
  file->unlock();
  file->close();
  return due;
}

PhoneList::AppendReport PhoneList::append_after_look(const Look& look, StepRunner& steps) {
  const bool held_here = !state_->lock_holder;
  if (held_here) steps.run_step([&] { state_->hold_exclusive_lock(); });
  struct Release {
    State* state;
    ~Release() {
      if (state) state->release_exclusive_lock();
    }
  } release{held_here ? state_.get() : nullptr};
  const std::span<const PhoneRecord> records = look();
  if (records.empty()) return {};
  return append_records(records, steps);
}

PhoneList::Addition PhoneList::append_unless_present(const PhoneRecord& record,
                                                     const std::optional<ListMark>& since, StepRunner& steps) {
  Addition addition;
  addition.report = append_after_look(
      [&]() -> std::span<const PhoneRecord> {
        addition.present = state_->first_with_number(record.number, since, steps);
        if (addition.present) return {};
        return {&record, 1};
      },
      steps);
  return addition;
}

void PhoneList::empty_keeping_backup() {
  state_->ensure_closed();
  FileReplacement replacement(state_->files, path(), state_->lock_policy.wait_limit,
                              FileReplacement::WhenMissing::kCreateEmpty, state_->lock_policy.watcher);
  if (replacement.current().size() != 0) {
    keep_list_backup(state_->files, replacement.path(), replacement.current());
  }
  replacement.replace([](File&) {});
}

void PhoneList::create_list(const PhoneRecord& record, StepRunner& steps) {
  const PhoneList::AppendReport report =
      state_->write_records(std::span<const PhoneRecord>(&record, 1), steps, WriteOpening::kCreate);
  if (report.close_error) throw RaisedError(*report.close_error);
}

void PhoneList::close_list() { state_->close(); }

void PhoneList::set_lock_wait_limit(std::chrono::milliseconds limit) { state_->lock_policy.wait_limit = limit; }

void PhoneList::set_lock_wait_watcher(LockWaitWatcher* watcher) { state_->lock_policy.watcher = watcher; }

void PhoneList::hold_exclusive_lock() { state_->hold_exclusive_lock(); }

void PhoneList::release_exclusive_lock() { state_->release_exclusive_lock(); }

bool PhoneList::is_open() const { return state_->file != nullptr; }

std::string PhoneList::path() const { return state_->list_path(); }

std::string PhoneList::fragment_path() const { return state_->fragment_path(); }

}  // namespace dg
