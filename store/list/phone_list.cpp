#include "store/list/phone_list.h"

#include <array>
#include <optional>
#include <utility>

#include "base/path_text.h"
#include "platform/raised_error.h"
#include "store/files/file_replacement.h"
#include "store/files/lock_policy.h"
#include "store/list/chunked_matches.h"
#include "store/list/cut_part_entry.h"
#include "store/list/end_mark_watch.h"
#include "store/list/field_reader.h"
#include "store/list/list_backup.h"
#include "store/list/plain_scan.h"
#include "store/list/record_writer.h"
#include "store/list/repaired_view.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {

enum class Mode { kClosed, kReading, kWriting };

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
  PhoneList::AppendReport write_records(std::span<const PhoneRecord> records, StepRunner& steps);
  PhoneList::AppendReport write_to_open_file(std::span<const PhoneRecord> records, StepRunner& steps);
  std::string list_directory() const;
  std::string fragment_path() const;
  std::string usual_fragment_path() const;
  void keep_part(const CutPart& part);
  void open_for_appending();
  void close();
  void discard() noexcept;
  void hold_exclusive_lock();
  void release_exclusive_lock() noexcept;

  FileSystem& files;
  std::string directory;
  std::optional<std::string> exact_path;
  // Where the last part cut off this run went: DGLIST.BAD, or a fresh name
  // beside it where someone else's DGLIST.BAD stands.
  std::optional<std::string> part_kept_in;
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
  std::optional<EndRepair> read_as_repaired;
  // A large list's matches, found on every core, handed out one by one
  // before the reader goes on from where that pass ended.
  std::optional<ChunkedMatches> chunked;
  std::size_t chunked_next = 0;                   // the next of chunked->found to hand out
  std::uint64_t chunked_handed = 0;               // records handed out or passed over
  std::uint64_t chunked_try_from = 0;             // the reader's offset from which a pass may be tried
  std::optional<ChunkedPassShape> chunked_shape;  // given for tests; else chunked_pass_shape_for

  bool start_chunked_pass(const RecordFilter& filter);
  // Runs pass over the rest of the list when it is large, under one shared
  // lock; its end, or nothing when no pass was made.
  template <class Pass>
  std::optional<ChunkedPassEnd> chunked_pass(Pass&& pass, const ChunkedPassReach& reach = {});
  PhoneList::Match next_chunked_match(PhoneRecord& record);
  std::optional<PhoneList::ListMark> pass_end;
  bool phone_lists_only = false;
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
      // After this list's own last append, only what follows it is read.
      due = dg::end_repair_due(*opened, writer.known_boundary(*opened));
    } catch (...) {
      opened->unlock();
      throw;
    }
    opened->unlock();
    if (due) opened = repaired_view(std::move(opened), *due);
  }
  end_noted = false;
  data_after_mark_at.reset();
  chunked.reset();
  chunked_try_from = 0;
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

// An append goes to whatever file the name leads to once it is locked.
void PhoneList::State::open_for_appending() {
  ensure_closed();
  const std::string path = list_path();
  file =
      with_lock_policy(files.open_for_appending(path), lock_policy, {files, path, ListName::Opening::kAppending});
  mode = Mode::kWriting;
}

// The open, the records' steps and the close; records given up on the way
// are cut back and the file closed before the exception goes on. A close
// that fails once the records are on disk is reported, for the caller to
// tell, not raised (they are stored, and a retry of the whole would store
// them twice).
PhoneList::AppendReport PhoneList::State::write_records(std::span<const PhoneRecord> records, StepRunner& steps) {
  steps.run_step([&] { open_for_appending(); });
  return write_to_open_file(records, steps);
}

PhoneList::AppendReport PhoneList::State::write_to_open_file(std::span<const PhoneRecord> records,
                                                             StepRunner& steps) {
  PhoneList::AppendReport report;
  try {
    const auto check =
        phone_lists_only ? RecordWriter::EndCheck::kRepairPhoneListOnly : RecordWriter::EndCheck::kRepair;
    // A batch may be made whole by replacing the list's file.
    const ListPlace place{files, list_path()};
    writer.write(
        *file, records, steps, check, [this](const CutPart& part) { keep_part(part); }, place);
    report.repair = writer.end_repair();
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

std::string PhoneList::State::fragment_path() const { return part_kept_in.value_or(usual_fragment_path()); }

std::string PhoneList::State::usual_fragment_path() const {
  const std::string folder = list_directory();
  const std::optional<std::string> found = files.find_any_case(folder, kFragmentFileName);
  return path_in(folder, found.value_or(kFragmentFileName));
}

namespace {

// A DGLIST.BAD that none of the list's writers made (someone else's file,
// a link, a pipe, a folder, a second name): planted, and never written.
bool planted(const std::optional<NameFacts>& facts, std::optional<std::uint32_t> list_owner) {
  if (!facts) return false;
  const bool trusted_owner = facts->ours || facts->owner == 0 || (list_owner && facts->owner == *list_owner);
  return facts->kind != NameFacts::Kind::kRegularFile || facts->links != 1 || !trusted_owner;
}

}  // namespace

// Appended, never overwritten: an earlier rescue stays too. The side file
// stands in the list's folder, which others may write: it is never opened
// through a link, nor appended to when someone else's; the part then goes
// to a fresh DGLIST.BAD.<n> that nobody could have made first.
void PhoneList::State::keep_part(const CutPart& part) {
  const std::string usual = usual_fragment_path();
  std::unique_ptr<File> side;
  std::string kept_in = usual;
  if (planted(files.name_facts(usual), part.list_owner)) {
    side = files.create_fresh_side_file(usual, kept_in);
  } else {
    side = files.open_side_file(usual, part.list_owner);
  }
  keep_entry_once(*side, cut_part_entry(name_in_folder(list_path()), part));
  side->close();
  part_kept_in = kept_in;
}

// Between records, when the rest of a large list lies ahead: the matches
// in it found on every core, under one shared lock, up to where the
// records stop being plain (or the data ends). False when no such pass was
// made; the reader then goes on as ever. Raises nothing: a lock that is
// not free at once, or a file that fails, leaves the work to the reader,
// which waits and raises as it always does.
bool PhoneList::State::start_chunked_pass(const RecordFilter& filter) {
  if (!filter.prefilter().passes_over()) return false;
  std::optional<ChunkedMatches> matches;
  const std::optional<ChunkedPassEnd> end =
      chunked_pass([&](const RecordBoundary& from, std::uint64_t data_size, const ChunkedPassShape& shape) {
        matches = find_chunked_matches(*file, from, data_size, filter, shape);
        return ChunkedPassEnd{matches->resume, matches->records};
      });
  if (!end) return false;
  chunked = std::move(matches);
  chunked_next = 0;
  chunked_handed = 0;
  return true;
}

template <class Pass>
std::optional<ChunkedPassEnd> PhoneList::State::chunked_pass(Pass&& pass, const ChunkedPassReach& reach) {
  FieldReader& reading = *reader;
  if (reading.offset() < chunked_try_from || !reading.between_records() || reading.end_mark_offset()) {
    return std::nullopt;
  }
  chunked_try_from = UINT64_MAX;  // once a pass has been tried, until it says otherwise
  try {
    const std::uint64_t size = file->size();
    const std::uint64_t threshold = chunked_shape ? 0 : reach.least_bytes;
    if (size < threshold || size <= reading.offset()) return std::nullopt;
    if (!file->try_lock(LockMode::kShared)) return std::nullopt;
    struct Unlock {
      File& file;
      ~Unlock() {
        try {
          file.unlock();
        } catch (...) {
          // Closing the file lets the lock go in any case.
        }
      }
    } unlock{*file};
    const RecordBoundary from = reading.next_boundary();
    const std::uint64_t whole_size = file->size();
    if (whole_size <= from.offset) return std::nullopt;
    const std::uint64_t data_size =
        whole_size - from.offset > reach.most_bytes ? from.offset + reach.most_bytes : whole_size;
    const ChunkedPassShape shape =
        chunked_shape ? *chunked_shape : chunked_pass_shape_for(data_size - from.offset);
    const ChunkedPassEnd end = pass(from, data_size, shape);
    // Where the records stop being plain, the reader goes on alone for a
    // while before the next try; a pass cut short by its reach may go on
    // at once.
    chunked_try_from = data_size < whole_size && end.records != 0 ? 0 : end.resume.offset + 2 * shape.chunk_size;
    if (end.records == 0) return std::nullopt;
    return end;
  } catch (const RaisedError&) {
    return std::nullopt;
  }
}

// The next match of the pass, with the records passed over before it; once
// they are all out, the records after the last, and the reader goes on
// from where the pass ended.
PhoneList::Match PhoneList::State::next_chunked_match(PhoneRecord& record) {
  if (chunked_next < chunked->found.size()) {
    ChunkedMatches::Found& found = chunked->found[chunked_next++];
    const std::uint64_t passed_over = found.record - chunked_handed;
    chunked_handed = found.record + 1;
    record = std::move(found.fields);
    return Match{static_cast<std::size_t>(passed_over), true};
  }
  const std::uint64_t passed_over = chunked->records - chunked_handed;
  reader->resume_at(chunked->resume);
  chunked.reset();
  return Match{static_cast<std::size_t>(passed_over), false};
}

void PhoneList::State::close() {
  chunked.reset();
  if (!file) return;
  if (mode == Mode::kWriting) writer.abandon(*file);  // only unlocks a finished record
  file->close();
  file.reset();
  mode = Mode::kClosed;
}

void PhoneList::State::discard() noexcept {
  chunked.reset();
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
  State& state = *state_;
  if (state.chunked || (state.mode == Mode::kReading && state.start_chunked_pass(filter))) {
    return state.next_chunked_match(record);
  }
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

std::uint64_t PhoneList::walk_in_chunks(ChunkWalker& walker, const ChunkedPassReach& reach) {
  State& state = *state_;
  if (state.mode != Mode::kReading || state.chunked) return 0;
  const std::optional<ChunkedPassEnd> end = state.chunked_pass(
      [&](const RecordBoundary& from, std::uint64_t data_size, const ChunkedPassShape& shape) {
        return run_chunked_pass(*state.file, from, data_size, walker, shape);
      },
      reach);
  if (!end) return 0;
  state.reader->resume_at(end->resume);
  return end->records;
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
  return state_->write_records(records, steps);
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

void PhoneList::close_list() { state_->close(); }

void PhoneList::set_appends_to_phone_lists_only(bool only) { state_->phone_lists_only = only; }

void PhoneList::set_lock_wait_limit(std::chrono::milliseconds limit) { state_->lock_policy.wait_limit = limit; }

void PhoneList::set_chunked_pass_shape(const ChunkedPassShape& shape) { state_->chunked_shape = shape; }

void PhoneList::set_lock_wait_watcher(LockWaitWatcher* watcher) { state_->lock_policy.watcher = watcher; }

void PhoneList::hold_exclusive_lock() { state_->hold_exclusive_lock(); }

void PhoneList::release_exclusive_lock() { state_->release_exclusive_lock(); }

bool PhoneList::is_open() const { return state_->file != nullptr; }

std::string PhoneList::path() const { return state_->list_path(); }

std::string PhoneList::fragment_path() const { return state_->fragment_path(); }

}  // namespace dg
