/*
 * Puts a command-line run's rules around a PhoneList: its errors become CliFailure, stop requests
 * are honoured between steps, and repairs or unread data are told on standard error. Nearly every
 * call on the list goes through run(), which closes the list and words the error. Scans open the
 * list, ask more_records() before each step and close it at the end. Appends pass their report to
 * tell(). Reads at a given offset use a separate file handle and report failure as false, not as
 * an exception.
 */
#include "cli_run/cli_list.h"
#include "cli_run/cli_messages.h"

#include "cli_run/cli_failure.h"
#include "platform/raised_error.h"
#include "store/files/file_replacement.h"
#include "store/list/plain_scan.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {

PhoneList make_list(FileSystem& files, const std::optional<std::string>& path) {
  return path ? PhoneList::at_path(files, *path) : PhoneList(files);
}

std::string shown_name(const std::optional<std::string>& path, const PhoneList& list) {
  return std::string(shown_path(path ? *path : list.path()));
}

}  // namespace

// The list is given the address of the watcher member, so the two must stay together for as long
// as the list may wait for a lock. list_in_use is set here for the change log, which must never be
// the list itself.
CliList::CliList(CliEnvironment& environment, const std::optional<std::string>& path)
    : files_(environment.files),
      lock_wait_watcher_(environment.stop_signals),
      list_(make_list(environment.files, path)),
      name_(shown_name(path, list_)),
      err_(environment.err),
      lock_wait_limit_(environment.lock_wait_limit),
      stop_signals_(environment.stop_signals) {
  list_.set_lock_wait_limit(lock_wait_limit_);
  list_.set_appends_to_phone_lists_only(true);
  list_.set_lock_wait_watcher(&lock_wait_watcher_);
  environment.list_in_use = list_.path();
}

// Runs work and rewords what it throws. The clauses for particular errors must stand before
// RaisedError, which would otherwise take FileHasOtherNames and lose its explanation. A CliFailure
// passes through unchanged, so a run() inside another, as in append_unless_present(), keeps its
// first message. A record_number of 0 means that no record is to be named.
template <typename Work>
void CliList::run(Work&& work, long record_number) {
  try {
    work();
  } catch (const DataAfterEndMark& error) {
    list_.close_list();
    throw file_failure(name_, error.number(), end_mark_refusal_text(error.mark_offset()));
  } catch (const NotAPhoneList& error) {
    list_.close_list();
    throw CliFailure(message_about(name_, not_a_phone_list_text(error.record(), error.number())),
                     cli_status::kTrouble);
  } catch (const FileHasOtherNames& error) {
    list_.close_list();
    throw file_failure(name_, error,
                       "the list has " + std::to_string(error.names()) +
                           " names (hard links), which writing a batch whole would part; nothing was added");
  } catch (const RaisedError& error) {
    list_.close_list();
    // The holders are looked up only after a wait that ran out, the one case whose message shows
    // them.
    throw locked_file_failure(
        name_, error, "the list", lock_wait_limit_,
        record_number == 0 ? std::string() : "in record " + std::to_string(record_number),
        error.number() == error_number::kDeviceTimeout ? files_.lock_holders(list_.path()) : std::string());
  }
}

// One record is refilled for each call of visit, so a visitor that wants to keep it must copy it.
void CliList::scan(const std::function<bool(const PhoneRecord&)>& visit, PhoneList::ReadAs as) {
  PhoneRecord record;
  scan_views(
      [&](const RecordView& view) {
        record.number.assign(view.number);
        record.real_name.assign(view.real_name);
        record.handle.assign(view.handle);
        return visit(record);
      },
      as);
}

void CliList::scan_matching(const RecordFilter& filter, const std::function<bool(const PhoneRecord&)>& visit,
                            PhoneList::ReadAs as) {
  open_for_scan(as);
  PhoneRecord record;
  StepsAsOne steps;
  long record_number = 0;
  for (;;) {
    stop_if_requested(stop_signals_);
    if (!more_records(record_number + 1)) break;
    // A record that fails is read alone, so it is the next one.
    PhoneList::Match match{0, false};
    run([&] { match = list_.next_match(filter, record, steps); }, record_number + 1);
    // Counts the records passed over as well as the one found: from 0, a match after 4 others
    // gives 5, and an error in the next step is reported in record 6.
    record_number += static_cast<long>(match.passed_over) + (match.found ? 1 : 0);
    if (match.found && !visit(record)) break;
  }
  list_.close_list();
}

void CliList::open_for_scan(PhoneList::ReadAs as) {
  run([&] { list_.open_list_for_reading(as); });
}

// The note about data after the end mark is given only when the end is reached, so a scan that its
// visitor stops early does not give it.
bool CliList::more_records(long record_number) {
  bool more = false;
  run([&] { more = !list_.list_at_end(); }, record_number);
  if (!more) tell_data_after_end_mark();
  return more;
}

PhoneList::Batch CliList::next_batch(long record_number) {
  StepsAsOne steps;
  PhoneList::Batch batch{{}, false};
  run([&] { batch = list_.next_batch(steps); }, record_number);
  return batch;
}

// The handle is opened once and kept for later calls. A failure is an answer here, not an error.
bool CliList::open_for_placed_reads() {
  try {
    if (!placed_reads_) placed_reads_ = files_.open_for_reading(list_.path());
    return true;
  } catch (const RaisedError&) {
    return false;
  }
}

// Hands visit exactly count records, or returns false without calling it when the bytes cannot be
// read or are not that many plain records. The views point into a buffer that the next call on the
// same thread overwrites, so visit must not keep them.
bool CliList::read_plain_records_at(std::uint64_t offset, std::size_t count, std::uint64_t length,
                                    const std::function<void(std::span<const RecordView>)>& visit) const {
  // Three plain lines are under 3 * 128 bytes.
  const std::size_t longest = count * 3 * 128;
  // A length of 0 means unknown: 100 records then read up to 38400 bytes, while a length of 5000
  // limits the read to 5000.
  const std::size_t most = length != 0 && length < longest ? static_cast<std::size_t>(length) : longest;
  std::vector<RecordView> records(count);
  thread_local std::vector<char> bytes;
  try {
    if (!placed_reads_) return false;
    bytes.resize(most + kPlainScanPadding);
    std::size_t got = 0;
    // One read may bring fewer bytes than asked for, so reading goes on until the buffer is full
    // or a read brings none.
    while (got < most) {
      const std::size_t read = placed_reads_->read_at(offset + got, bytes.data() + got, most - got);
      if (read == 0) break;
      got += read;
    }
    const char* begin = bytes.data();
    if (take_plain_records(begin, begin + got, records.data(), count).taken != count) return false;
  } catch (const RaisedError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Called outside the try block, so that an error raised by visit reaches the caller and is not
  // taken for a failed read.
  visit(records);
  return true;
}

void CliList::require_existing() {
  run([&] {
    list_.open_list_for_reading();
    list_.close_list();
  });
}

// Only "file not found" means no; any other error, such as a refused permission, goes on to run()
// and ends as a failure.
bool CliList::exists() {
  bool found = true;
  run([&] {
    try {
      files_.open_for_reading(path())->close();
    } catch (const RaisedError& error) {
      if (error.number() != error_number::kFileNotFound) throw;
      found = false;
    }
  });
  return found;
}

void CliList::create_if_missing() {
  // Opening for appending creates a missing file and leaves the contents of an existing one alone.
  run([&] { files_.open_for_appending(path())->close(); });
}

void CliList::append(const PhoneRecord& record) { append(std::span<const PhoneRecord>(&record, 1)); }

void CliList::append(std::span<const PhoneRecord> records) {
  // A stop request is looked for before the write begins, so one already marked ends the run with
  // nothing added.
  stop_if_requested(stop_signals_);
  StepsAsOne steps;
  PhoneList::AppendReport report;
  run([&] { report = list_.append_records(records, steps); });
  tell(report);
}

// Returns the record that already holds the number, or nothing when the new one was appended. The
// look answers with an empty span to append nothing, else with a span over the caller's record,
// which therefore has to live until the append is done.
std::optional<PhoneRecord> CliList::append_unless_present(const PhoneRecord& record) {
  std::optional<PhoneRecord> present;
  append_after_look([&]() -> std::span<const PhoneRecord> {
    // The number is compared in the form it would have when read back from the list, since that is
    // the form the scan sees.
    scan_matching(
        RecordFilter::same_number(read_back_form(record.number)),
        [&](const PhoneRecord& found) {
          // Copied because the scan's record does not outlive it; returning false ends the scan at
          // the first match.
          present = found;
          return false;
        },
        PhoneList::ReadAs::kRepaired);
    if (present) return {};
    return {&record, 1};
  });
  return present;
}

void CliList::append_after_look(const PhoneList::Look& look) {
  stop_if_requested(stop_signals_);
  StepsAsOne steps;
  PhoneList::AppendReport report;
  run([&] { report = list_.append_after_look(look, steps); });
  tell(report);
}

// Tells what an append would mend, without changing the list. tell() has the matching words for a
// repair that was made.
void CliList::tell_repair_due() {
  std::optional<EndRepair> due;
  run([&] {
    try {
      // Data after the end mark is passed on untouched so that the outer run() gives its own
      // refusal text.
      due = list_.end_repair_due();
    } catch (const DataAfterEndMark&) {
      throw;
    } catch (const RaisedError& error) {
      // A missing list is the scan's to meet.
      if (error.number() != error_number::kFileNotFound) throw;
    }
  });
  if (!due) return;
  if (due->kind == EndRepair::Kind::kLineEndAdded) {
    tell_about(err_, name_, "the last record lacks its line end, which would be added");
    return;
  }
  tell_about(err_, name_,
             moved_part_text(unfinished_record_words(*due), due->offset, fragment_name(), MoveTense::kWouldMove));
}

std::string CliList::fragment_name() const { return std::string(shown_path(list_.fragment_path())); }

// Once a run: what follows the mark is never read, so the records shown
// (or counted) are not the whole file.
void CliList::tell_data_after_end_mark() {
  const std::optional<std::uint64_t> mark = list_.data_after_end_mark();
  if (!mark || told_end_mark_) return;
  told_end_mark_ = true;
  tell_about(err_, name_, data_after_end_mark_text(*mark));
}

void CliList::tell(const PhoneList::AppendReport& report) {
  if (report.repair && report.repair->kind == EndRepair::Kind::kLineEndAdded) {
    tell_about(err_, name_, "the last record lacked its line end, which was added");
  } else if (report.repair) {
    tell_about(err_, name_,
               moved_part_text(unfinished_record_words(*report.repair), report.repair->offset, fragment_name(),
                               MoveTense::kMoved));
  }
  // The records are already stored at this point, so a failed close is only a warning; a failure
  // would invite adding them twice. It may follow a repair message, as the two are independent.
  if (report.close_error) {
    tell_about(err_, name_,
               "warning: stored, but closing the list failed: " + describe_error(*report.close_error));
  }
}

// Lifts the limit set in the constructor; this object's flag and the list's own setting must
// change together.
void CliList::write_to_any_file() {
  phone_lists_only_ = false;
  list_.set_appends_to_phone_lists_only(false);
}

void CliList::hold_exclusive_lock() {
  run([&] { list_.hold_exclusive_lock(); });
}

void CliList::release_exclusive_lock() { list_.release_exclusive_lock(); }

// The identity and the size come from one open file, so they belong together even if the path is
// given to another file meanwhile. Any error, or a file without an identity, gives no mark.
std::optional<CliList::Mark> CliList::mark() {
  try {
    std::unique_ptr<File> file = files_.open_for_reading(list_.path());
    const std::optional<FileIdentity> identity = file->identity();
    if (!identity) return std::nullopt;
    return Mark{*identity, file->size()};
  } catch (const RaisedError&) {
    return std::nullopt;
  }
}

}  // namespace dg
