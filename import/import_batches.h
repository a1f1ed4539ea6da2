#pragma once
// Appending an import's rows in batches: each batch is checked for numbers
// already on the list (or earlier in the import) under the exclusive lock,
// then written in one write and synced once, and the lock is let go, so that
// other nodes wait for one batch at most, never for the whole import. The
// batch is sized from the time the last one held the lock (aiming at about
// 50 ms; the scan and a copy of the list count as fixed costs of a batch,
// not of its rows), and holds at most the environment's import_batch_rows
// rows.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cli_run/cli_list.h"
#include "cli_run/cli_text.h"
#include "import/import_row_source.h"

namespace dg {

struct ImportTally {
  long added = 0;
  long skipped = 0;
  long banned = 0;                        // of the skipped
  long bad = 0;                           // rows refused and passed over (--skip-bad), not in skipped
  std::string words(bool dry_run) const;  // "2 added, 1 skipped", ", 3 bad" when some were
};

class ImportBatches {
 public:
  struct Settings {
    bool force = false;
    bool dry_run = false;  // nothing is written; no lock is taken
    std::size_t max_rows = 8192;
    // Unless forced: why a number is banned ("... is banned by ..."), or
    // nothing; a banned row is skipped. Asked for each row of a batch
    // before the batch takes the list's lock.
    std::function<std::optional<std::string>(const std::string& number)> ban_of;
    // Called for each record once it is stored (the change log).
    std::function<void(const PhoneRecord& record)> stored;
    // The lines of the rows the check found bad, in order (--skip-bad):
    // passed over. Any other bad row stops the import.
    std::vector<long> bad_lines;
    bool quiet = false;  // nothing on err but errors
    // A dry run for a list not yet made (import --create): read as empty.
    bool list_absent = false;
  };
  ImportBatches(CliList& list, std::ostream& err, const CliText& text, std::string source_name, Settings settings);

  // Reads every row and appends the batches. A failed batch is cut back
  // whole; the failure's message and "import stopped at line N" with the
  // tally of the batches before it go to err, and a CliFailure with the
  // status and no message of its own is raised.
  void run(ImportRowSource& rows);
  const ImportTally& tally() const { return tally_; }

 private:
  struct Verdict {
    bool on_list = false;               // a record of somebody else's holds it
    bool added_by_this_import = false;  // one of this import's, or chosen in this batch
  };
  bool fill(ImportRowSource& rows);
  bool known_bad(long line) const;
  std::string change_note(const ImportRow& row) const;
  void commit();
  // What a scan made before the lock saw: the list's mark when it began,
  // and whether it read the list to its end.
  struct ScanBeforeLock {
    std::optional<CliList::Mark> mark;
    bool whole = false;
  };
  ScanBeforeLock scan_before_lock();
  std::chrono::steady_clock::duration check_under_lock(const ScanBeforeLock& before);
  void mark_numbers_on_list();
  bool written_by_this_import(std::uint64_t index) const;
  void match_bans();
  void choose_rows();
  std::optional<CliList::Mark> note_written();
  std::chrono::steady_clock::duration copied_share(std::chrono::steady_clock::duration writing,
                                                   const std::optional<CliList::Mark>& after) const;
  bool note_would_add(const ImportRow& row);
  bool insert_hash(std::uint64_t hash);
  void resize_batch(std::chrono::steady_clock::duration writing, std::chrono::steady_clock::duration scanning);
  std::string line_message(const std::string& label, const std::string& text) const;
  void report(const ImportRow& row, const std::string& text);
  [[noreturn]] void stop(const std::string& label, int status);

  CliList& list_;
  std::ostream& err_;
  const CliText& text_;
  std::string source_name_;
  Settings settings_;
  std::size_t batch_rows_;
  std::vector<ImportRow> batch_;
  std::vector<std::optional<std::string>> bans_;  // of each row of the batch
  std::vector<PhoneRecord> chosen_;
  std::vector<std::string> reports_;  // of the batch, told once it is stored
  std::unordered_map<std::string, Verdict> numbers_;
  std::vector<std::uint64_t> number_bits_;  // of the numbers_' hashes, for the scan
  std::uint64_t records_on_list_ = 0;       // as the last check counted them
  // Where this import's batches went, as record numbers [first, end).
  std::vector<std::pair<std::uint64_t, std::uint64_t>> written_;
  std::optional<FileIdentity> last_identity_;
  std::optional<CliList::Mark> locked_mark_;  // the list before the last batch's write
  bool end_told_ = false;                     // --dry-run: the list's end, before the first batch
  std::vector<std::uint64_t> would_add_;      // --dry-run: hashes of the numbers, open addressing
  std::size_t would_add_count_ = 0;
  long batch_banned_ = 0;
  ImportTally tally_;
};

}  // namespace dg
