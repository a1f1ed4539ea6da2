#pragma once
// The ban file: DGBANS.DAT beside the phone list (in any letter case), or
// the file named by --bans or DIALGUARD_BANS, which may be the pattern file
// a BBS keeps already. Its syntax is in store/ban_patterns.h. A missing ban
// file bans nothing. Changes replace the file as a whole under its lock
// (store/file_replacement.h), every other line kept byte for byte.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/lock_wait_watcher.h"
#include "platform/file_system.h"
#include "store/ban_patterns.h"

namespace dg {

inline constexpr const char* kBanFileName = "DGBANS.DAT";
inline constexpr const char* kBansVariable = "DIALGUARD_BANS";

class BanFile {
 public:
  // named: the file given by --bans or DIALGUARD_BANS, if any.
  BanFile(FileSystem& files, std::optional<std::string> named);

  // The ban file of the list at list_path: the named one, or DGBANS.DAT in
  // the list's folder in any letter case (DGBANS.DAT when none is there).
  std::string path_for_list(const std::string& list_path) const;

  // Every pattern line of the file, in order; none when the file does not
  // exist. Raises the file system's error for a file that cannot be read.
  std::vector<BanLine> read_lines(const std::string& path) const;
  // The line that bans number (store/ban_patterns.h), or nothing.
  std::optional<BanLine> ban_for(const std::string& list_path, std::string_view number) const;

  // Adds "PATTERN<TAB>REASON" (the pattern alone when reason is empty) as
  // the last line, making the file when there is none; a file whose lines
  // end in LF alone gets LF, any other CR LF. Returns the line added, or
  // nothing (and writes nothing) when a line with the same ban_key is there
  // already. Raises 24 when the lock is not got within wait_limit, and the
  // file system's errors; the file is then as it was. watcher, if any,
  // hears of a wait for the lock and may end it.
  std::optional<std::string> add_line(const std::string& path, std::string_view pattern, std::string_view reason,
                                      std::optional<std::chrono::milliseconds> wait_limit,
                                      LockWaitWatcher* watcher = nullptr) const;
  // Removes every pattern line whose ban_key is pattern in any letter case
  // and returns them; nothing is written when none is. A missing file has
  // none. Raises as add_line.
  std::vector<BanLine> remove_lines(const std::string& path, std::string_view pattern,
                                    std::optional<std::chrono::milliseconds> wait_limit,
                                    LockWaitWatcher* watcher = nullptr) const;

 private:
  FileSystem& files_;
  std::optional<std::string> named_;
};

// Why pattern cannot be a ban line ("it holds a TAB"), or nothing.
std::optional<std::string> ban_pattern_refusal(std::string_view pattern);

}  // namespace dg
