#pragma once
// The ban file: DGBANS.DAT beside the phone list (in any letter case), or
// the file named by --bans or DIALGUARD_BANS, which may be the pattern file
// a BBS keeps already. Its syntax is in store/bans/ban_patterns.h. A missing ban
// file bans nothing. It is read a line at a time (store/bans/ban_file_reader.h),
// so that no ban file makes a reader large. Changes replace the file as a
// whole under its lock (store/files/file_replacement.h), every other line kept
// byte for byte, whatever it holds.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/lock_wait_watcher.h"
#include "platform/file_system.h"
#include "store/bans/ban_file_reader.h"
#include "store/bans/ban_patterns.h"
#include "store/bans/ban_patterns_index.h"

namespace dg {

inline constexpr const char* kBanFileName = "DGBANS.DAT";
inline constexpr const char* kBansVariable = "DIALGUARD_BANS";

// The ban file's lines arranged for looking up many numbers (an import's
// rows), made once from the file as it was then.
class BanMatcher {
 public:
  // The line that bans number, or nothing. Raises the file's read errors
  // (the line is read again from the file as it was when the matcher was
  // made).
  std::optional<BanLine> ban_for(std::string_view number) const;

 private:
  friend class BanFile;
  std::unique_ptr<File> file_;  // none: no ban file
  std::string path_;
  BanPatternIndex index_;
  std::vector<std::uint64_t> offsets_;  // of each line added to index_
  std::vector<long> line_numbers_;
};

// A line that ban is asked to add.
struct NewBan {
  std::string pattern;  // '!' first for an exception
  std::string reason;   // may be empty
  std::optional<BanClock::time_point> expiry;
  bool first = false;  // at the top of the file, else at its end
};

struct BanAdded {
  enum class Outcome {
    kAdded,
    kPresent,       // a line with the same ban_key is there already (expired ones aside)
    kNeverDecides,  // an earlier line decides for every number it could match
  };
  Outcome outcome = Outcome::kAdded;
  std::string line;                // kAdded: the line written, without its line end
  std::optional<BanLine> earlier;  // kPresent, kNeverDecides: that line
};

class BanFile {
 public:
  using Clock = std::function<BanClock::time_point()>;
  // named: the file given by --bans or DIALGUARD_BANS, if any. clock tells
  // the time that expiry dates are read against and t= is written from
  // (none: the system's clock).
  BanFile(FileSystem& files, std::optional<std::string> named, Clock clock = {});

  // The ban file of the list at list_path: the named one, or DGBANS.DAT in
  // the list's folder in any letter case (DGBANS.DAT when none is there).
  std::string path_for_list(const std::string& list_path) const;

  // Calls visit with every pattern line of the file, in order, until it
  // answers false; none when the file does not exist. Raises the file
  // system's error for a file that cannot be read, and BanLineTooLong.
  void visit_lines(const std::string& path, const std::function<bool(const BanLine&)>& visit) const;
  // The same, gathered (for small files: it holds every line).
  std::vector<BanLine> read_lines(const std::string& path) const;
  // The line that bans number now (store/bans/ban_patterns.h), or nothing; the
  // file is read up to the line that decides. Raises as visit_lines.
  std::optional<BanLine> ban_for(const std::string& list_path, std::string_view number) const;
  // The file's lines that have not expired, for many lookups. Raises as
  // visit_lines.
  BanMatcher matcher(const std::string& path) const;
  BanClock::time_point now() const;

  // Adds "PATTERN<TAB>t=ADDED[<TAB>e=EXPIRES][<TAB>r=REASON]" as the last
  // line (the first with ban.first), making the file when there is none (by
  // a create that never follows a link or reuses a name); a file whose lines
  // end in LF alone gets LF, any other CR LF. Nothing is written unless the
  // outcome is kAdded: not when a line with the same ban_key is there, and
  // not when the line would come after one that decides for every number it
  // could match (and outlives it). Raises 24 when the lock is not got within
  // wait_limit, and the file system's errors; the file is then as it was.
  // watcher, if any, hears of a wait for the lock and may end it.
  BanAdded add_line(const std::string& path, const NewBan& ban,
                    std::optional<std::chrono::milliseconds> wait_limit, LockWaitWatcher* watcher = nullptr) const;
  // Removes every pattern line whose ban_key is pattern in any letter case
  // and returns them; nothing is written when none is. A missing file has
  // none. Raises as add_line.
  std::vector<BanLine> remove_lines(const std::string& path, std::string_view pattern,
                                    std::optional<std::chrono::milliseconds> wait_limit,
                                    LockWaitWatcher* watcher = nullptr) const;
  // Removes every line whose e= has passed; once the new file is in place,
  // calls removed with each and returns how many. Raises as add_line.
  std::size_t prune_lines(const std::string& path, std::optional<std::chrono::milliseconds> wait_limit,
                          LockWaitWatcher* watcher, const std::function<void(const BanLine&)>& removed) const;

 private:
  FileSystem& files_;
  std::optional<std::string> named_;
  Clock clock_;
};

// Why pattern cannot be a ban line ("it holds a TAB"), or nothing.
std::optional<std::string> ban_pattern_refusal(std::string_view pattern);

}  // namespace dg
