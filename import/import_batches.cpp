#include "import/import_batches.h"

#include <algorithm>
#include <functional>

#include "base/field_lengths.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_messages.h"
#include "interchange/csv_reader.h"
#include "interchange/entry_rules.h"
#include "platform/raised_error.h"
#include "store/list/phone_list.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {

using Clock = std::chrono::steady_clock;

// How long a batch may keep other processes waiting for the lock.
constexpr Clock::duration kTargetHold = std::chrono::milliseconds(50);
constexpr std::size_t kFirstBatchRows = 256;
constexpr std::size_t kFewestRows = 64;

std::uint64_t number_hash(const std::string& number) {
  const std::uint64_t hash = std::hash<std::string>{}(number);
  return hash == 0 ? 1 : hash;  // 0 marks an empty slot
}

// A row's number as the list will give it back once stored ("555010123 as
// '555010123), which is what add compares too.
std::string compared_number(const ImportRow& row) { return read_back_form(row.record.number); }

}  // namespace

std::string ImportTally::words(bool dry_run) const {
  std::string text =
      std::to_string(added) + (dry_run ? " would be added, " : " added, ") + std::to_string(skipped) + " skipped";
  if (bad != 0) text += ", " + std::to_string(bad) + " bad";
  return text;
}

ImportBatches::ImportBatches(CliList& list, std::ostream& err, const CliText& text, std::string source_name,
                             Settings settings)
    : list_(list),
      err_(err),
      text_(text),
      source_name_(std::move(source_name)),
      settings_(std::move(settings)),
      batch_rows_(std::min(kFirstBatchRows, std::max<std::size_t>(settings_.max_rows, 1))) {}

void ImportBatches::run(ImportRowSource& rows) {
  for (bool more = true; more;) {
    try {
      more = fill(rows);
    } catch (const BadRow& bad) {
      // Only when the source changed after it was checked: what came before stays.
      if (!batch_.empty()) commit();
      err_ << line_message(bad.label(), bad.reason());
      stop(bad.label(), cli_status::kTrouble);
    } catch (const CsvFormatError& error) {
      if (!batch_.empty()) commit();
      err_ << line_message("line " + std::to_string(error.line()), error.reason());
      stop("line " + std::to_string(error.line()), cli_status::kTrouble);
    } catch (const RaisedError& error) {
      if (!batch_.empty()) commit();
      err_ << file_failure(source_name_, error).message() << '\n';
      stop(batch_.empty() ? "line 0" : batch_.back().label, cli_status::kTrouble);
    }
    if (!batch_.empty()) commit();
  }
}

bool ImportBatches::known_bad(long line) const {
  return std::binary_search(settings_.bad_lines.begin(), settings_.bad_lines.end(), line);
}

// The rows read before a failure stay in the batch; the one being read
// when it came does not. A row the check found bad is passed over.
bool ImportBatches::fill(ImportRowSource& rows) {
  batch_.clear();
  while (batch_.size() < batch_rows_) {
    batch_.emplace_back();
    bool more = false;
    try {
      more = rows.next(batch_.back());
    } catch (const BadRow& bad) {
      batch_.pop_back();
      if (!known_bad(bad.line())) throw;
      ++tally_.bad;
      continue;
    } catch (...) {
      batch_.pop_back();
      throw;
    }
    if (!more) {
      batch_.pop_back();
      return false;
    }
  }
  return true;
}

// A batch goes in as one append after one look at the list, both under
// the list's exclusive lock (CliList::append_after_look): the scan for its
// numbers, the choice of its rows and the write. A dry run looks without
// the lock and writes nothing.
void ImportBatches::commit() {
  Clock::duration scanning{};
  Clock::duration writing{};
  Clock::duration copying{};
  try {
    match_bans();  // before the lock: a large ban file costs the other nodes nothing
    if (settings_.dry_run) {
      if (!end_told_ && !settings_.list_absent) list_.tell_repair_due();  // as the first batch's append would
      end_told_ = true;
      if (!settings_.force) mark_numbers_on_list();
      choose_rows();
    } else {
      const ScanBeforeLock before = settings_.force ? ScanBeforeLock{} : scan_before_lock();
      // Only to size the next batch: the lock need not be held for it.
      if (settings_.force) locked_mark_ = list_.mark();
      Clock::time_point start;
      list_.append_after_look([&]() -> std::span<const PhoneRecord> {
        if (!settings_.force) scanning = check_under_lock(before);
        start = Clock::now();
        choose_rows();
        return chosen_;
      });
      writing = Clock::now() - start;
      copying = copied_share(writing, note_written());
    }
  } catch (const CliFailure& failure) {
    if (!failure.message().empty()) err_ << failure.message() << '\n';
    stop(batch_.front().label, failure.status());
  }
  tally_.added += static_cast<long>(chosen_.size());
  tally_.skipped += static_cast<long>(batch_.size() - chosen_.size());
  tally_.banned += batch_banned_;
  for (const std::string& line : reports_) err_ << line;
  resize_batch(writing - copying, scanning + copying);
}

// A batch written whole by replacement copied the list before its own
// records: that copy's share of the write is as fixed a cost of the batch
// as the scan, not a cost of its rows.
Clock::duration ImportBatches::copied_share(Clock::duration writing,
                                            const std::optional<CliList::Mark>& after) const {
  if (!locked_mark_ || !after || after->identity == locked_mark_->identity || after->size == 0) return {};
  const double copied =
      static_cast<double>(std::min(locked_mark_->size, after->size)) / static_cast<double>(after->size);
  return std::chrono::duration_cast<Clock::duration>(writing * copied);
}

// The list is scanned for the batch's numbers as any reader scans it
// before the exclusive lock is taken: when the list is then still the file
// it was, as long as it was, when the scan began, nobody added, cut or
// replaced anything in between, and the scan holds. A part of a record at
// the end (mended by the append) or a fault is left to the scan under the
// lock, which meets and reports it; a stop goes on at once.
ImportBatches::ScanBeforeLock ImportBatches::scan_before_lock() {
  ScanBeforeLock scan;
  scan.mark = list_.mark();
  if (!scan.mark) return scan;
  try {
    mark_numbers_on_list();
    scan.whole = true;
  } catch (const CliFailure& failure) {
    if (failure.status() != cli_status::kTrouble) throw;
  }
  return scan;
}

// Under the lock: the scan made before it holds when the list is unchanged,
// otherwise (another node added meanwhile, a part of a record was mended)
// the list is scanned again. The scans read the list as the repair of its
// end would leave it (a reader would stop at a part of a record); the
// repair itself comes with the batch's append, so a batch that adds
// nothing changes nothing. Answers how long the lock was held for scanning.
Clock::duration ImportBatches::check_under_lock(const ScanBeforeLock& before) {
  const std::optional<CliList::Mark> locked = list_.mark();
  locked_mark_ = locked;
  // A list replaced by another file (a record removed or edited) has its
  // records elsewhere: this import's own are no longer told apart.
  if (!locked || (last_identity_ && locked->identity != *last_identity_)) written_.clear();
  last_identity_ = locked ? std::optional<FileIdentity>(locked->identity) : std::nullopt;
  if (before.whole && locked == before.mark) return {};
  const Clock::time_point start = Clock::now();
  mark_numbers_on_list();
  return Clock::now() - start;
}

// The list's records whose numbers the batch holds: this import's own
// (earlier batches, by where they were written) and everybody else's.
void ImportBatches::mark_numbers_on_list() {
  numbers_.clear();
  for (const ImportRow& row : batch_) numbers_.try_emplace(compared_number(row));
  if (settings_.list_absent) return;
  // Most of the list's numbers are none of the batch's: a bit for each
  // number's hash, about one in sixteen set, turns most of them away
  // before the table is searched.
  std::size_t bit_count = 1024;
  while (bit_count < numbers_.size() * 16) bit_count *= 2;
  number_bits_.assign(bit_count / 64, 0);
  const std::hash<std::string> hash_of;
  for (const auto& [number, verdict] : numbers_) {
    const std::size_t bit = hash_of(number) & (bit_count - 1);
    number_bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
  std::uint64_t index = 0;
  list_.scan(
      [&](const PhoneRecord& record) {
        const std::size_t bit = hash_of(record.number) & (bit_count - 1);
        if ((number_bits_[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) {
          ++index;
          return true;
        }
        auto found = numbers_.find(record.number);
        if (found != numbers_.end())
          (written_by_this_import(index) ? found->second.added_by_this_import : found->second.on_list) = true;
        ++index;
        return true;
      },
      PhoneList::ReadAs::kRepaired);
  records_on_list_ = index;
}

bool ImportBatches::written_by_this_import(std::uint64_t index) const {
  for (const auto& [first, end] : written_) {
    if (index >= first && index < end) return true;
  }
  return false;
}

void ImportBatches::match_bans() {
  bans_.assign(batch_.size(), std::nullopt);
  if (settings_.force || !settings_.ban_of) return;
  for (std::size_t i = 0; i < batch_.size(); ++i) bans_[i] = settings_.ban_of(batch_[i].record.number);
}

void ImportBatches::choose_rows() {
  chosen_.clear();
  reports_.clear();
  batch_banned_ = 0;
  for (std::size_t i = 0; i < batch_.size(); ++i) {
    ImportRow& row = batch_[i];
    if (bans_[i]) {
      report(row, *bans_[i] + "; skipped");
      ++batch_banned_;
      continue;
    }
    if (!settings_.force) {
      Verdict& verdict = numbers_[compared_number(row)];
      const char* why = verdict.on_list ? " is already on the list; skipped"
                        : verdict.added_by_this_import || !note_would_add(row)
                            ? " is earlier in this import; skipped"
                            : nullptr;
      if (why != nullptr) {
        report(row, text_.quoted(row.record.number) + why);
        continue;
      }
      verdict.added_by_this_import = true;
    }
    if (!row.changes.empty()) report(row, change_note(row));
    // A field the note named is not warned of again.
    const PhoneRecord unnamed{row.record.number, row.changes.real_name.empty() ? row.record.real_name : "",
                              row.changes.handle.empty() ? row.record.handle : ""};
    if (auto warning = alteration_warning(unnamed, text_.err(),
                                          settings_.dry_run ? StoreTense::kWouldBeStored : StoreTense::kStored))
      report(row, *warning);
    chosen_.push_back(std::move(row.record));
  }
}

// A dry run adds nothing to the list, so it keeps the numbers it would add
// itself: a hash of each (8 bytes, the table at most half full). Answers
// false when the number was there already.
bool ImportBatches::note_would_add(const ImportRow& row) {
  if (!settings_.dry_run) return true;
  if ((would_add_count_ + 1) * 2 > would_add_.size()) {
    std::vector<std::uint64_t> old = std::move(would_add_);
    would_add_.assign(std::max<std::size_t>(1024, old.size() * 2), 0);
    would_add_count_ = 0;
    for (std::uint64_t hash : old) {
      if (hash != 0) insert_hash(hash);
    }
  }
  return insert_hash(number_hash(compared_number(row)));
}

bool ImportBatches::insert_hash(std::uint64_t hash) {
  const std::size_t mask = would_add_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (would_add_[slot] == hash) return false;
    if (would_add_[slot] == 0) {
      would_add_[slot] = hash;
      ++would_add_count_;
      return true;
    }
  }
}

// The batch's records follow the records_on_list_ that its check counted
// under the lock: where they stand tells this import's own records later.
// Answers the list's mark after the write (nothing when none was made).
std::optional<CliList::Mark> ImportBatches::note_written() {
  if (chosen_.empty()) return std::nullopt;
  written_.emplace_back(records_on_list_, records_on_list_ + chosen_.size());
  // A large batch replaces the list's file: the new file is this import's
  // own doing, not another's change, and its records are still told apart.
  const std::optional<CliList::Mark> after = list_.mark();
  if (after) last_identity_ = after->identity;
  if (settings_.stored) {
    for (const PhoneRecord& record : chosen_) settings_.stored(record);
  }
  return after;
}

// The lock is held for the list's scan, which does not grow with the batch,
// and for the write, which does: the batch is as large as the time left
// beside the scan allows, and as large as it may be when the scan alone
// takes that long (fewer batches then keep other processes waiting less).
void ImportBatches::resize_batch(Clock::duration writing, Clock::duration scanning) {
  if (scanning >= kTargetHold * 4 / 5) {
    batch_rows_ = settings_.max_rows;
    return;
  }
  const double per_row =
      std::max<double>(1, static_cast<double>(writing.count())) / static_cast<double>(batch_.size());
  const double room = static_cast<double>((kTargetHold - scanning).count());
  const auto wanted = static_cast<std::size_t>(room / per_row);
  batch_rows_ =
      std::clamp(wanted, std::min(kFewestRows, settings_.max_rows), std::max<std::size_t>(settings_.max_rows, 1));
}

// "the real name is stored as 'Lukasz' ('Ł' (U+0141) as 'L'), the
// handle ...": each field --transliterate changed, and each change, once:
// the text is the one the list gives back, and where the list's own form
// changed it further (a double quote it cannot hold there, a 255th
// character), that is named in the same words as the other changes.
std::string ImportBatches::change_note(const ImportRow& row) const {
  std::string note;
  const auto field = [&](const char* name, const std::string& stored, const std::vector<TextChange>& changes) {
    if (changes.empty()) return;
    if (!note.empty()) note += "; ";
    const std::string given_back = read_back_form(stored);
    note += std::string(name) + (settings_.dry_run ? " would be stored as '" : " is stored as '") +
            text_.quoted(given_back) + "' (";
    // The list's form holds its double quotes as single ones here.
    const bool quotes_turned = given_back.size() == std::min(stored.size(), kMaxFieldLength - 1) &&
                               given_back.compare(0, given_back.size(), stored, 0, given_back.size()) != 0;
    std::size_t quotes_from_changes = 0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
      if (i != 0) note += ", ";
      note += describe_character(changes[i].from);
      std::string to(changes[i].to);
      quotes_from_changes += static_cast<std::size_t>(std::count(to.begin(), to.end(), '"'));
      if (quotes_turned) std::replace(to.begin(), to.end(), '"', '\'');
      const char mark = to.find('\'') == std::string::npos ? '\'' : '"';
      note += to.empty() ? std::string(" dropped") : " as " + std::string(1, mark) + to + mark;
    }
    if (quotes_turned &&
        static_cast<std::size_t>(std::count(stored.begin(), stored.end(), '"')) > quotes_from_changes)
      note += ", '\"' as \"'\"";
    if (given_back.size() < stored.size()) note += ", cut to " + std::to_string(given_back.size()) + " characters";
    note += ")";
  };
  field("the number", row.record.number, row.changes.number);
  field("the real name", row.record.real_name, row.changes.real_name);
  field("the handle", row.record.handle, row.changes.handle);
  return note;
}

std::string ImportBatches::line_message(const std::string& label, const std::string& text) const {
  return message_about(source_name_, label + ": " + text) + "\n";
}

void ImportBatches::report(const ImportRow& row, const std::string& text) {
  if (!settings_.quiet) reports_.push_back(line_message(row.label, text));
}

void ImportBatches::stop(const std::string& label, int status) {
  tell(err_, "import stopped at " + label + ": " + tally_.words(settings_.dry_run));
  throw CliFailure("", status);
}

}  // namespace dg
