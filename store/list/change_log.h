#pragma once
// The change log: when DIALGUARD_LOG names a file (or is "syslog"), every
// change to the list or the bans adds one line to it:
//
//   2026-12-22T06:30:05Z<TAB>node<TAB>user<TAB>action<TAB>field...
//
// the time in UTC, the node (DIALGUARD_NODE, else the terminal's name, else
// "-"), the user, the action (add, import, remove, edit, init, ban, unban)
// and the record's fields, each a TSV field in UTF-8 (the list's code page
// 437 bytes converted, as the command line prints them) or, where the run
// asked for the list's bytes (--encoding cp437), as they are. The node and
// user are UTF-8 where they are, else (a drop file's caller name) code
// page 437 converted. A TAB, CR, LF or backslash in a field is written \t,
// \r, \n or \\, any other control byte as \x1b and the like, a C1 control
// in UTF-8 as \u009b and the like, and in the list's bytes the C1 bytes
// 0x80-0x9F as \x9b: no line can drive a terminal. The file is
// opened as a side file (FileSystem::open_side_file): never through a link,
// and only one owned by this user, the super-user or the owner of the log's
// folder. A line is one write to a file opened
// for appending, so lines from many nodes never interleave. Unset or empty:
// nothing is logged and no file is made.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/host.h"
#include "store/list/phone_record.h"

namespace dg {

inline constexpr const char* kLogVariable = "DIALGUARD_LOG";
inline constexpr const char* kNodeVariable = "DIALGUARD_NODE";

// How the fields' bytes from the list are written.
enum class LogText { kUtf8, kListBytes };

class ChangeLog {
 public:
  // Reads the settings from host now.
  ChangeLog(FileSystem& files, Host& host, LogText text = LogText::kUtf8);

  bool enabled() const { return !destination_.empty(); }
  // The list this run changes: a log file that is that very file (the
  // same device and inode) is refused (NamesTheList), never appended to.
  void keep_off(std::string list_path) { list_path_ = std::move(list_path); }
  // Where the lines go: the file's path or "syslog" ("" when disabled).
  const std::string& destination() const { return destination_; }

  // Adds the line for one change; nothing when disabled. Raises the file
  // system's error when the log file cannot be opened or written, and
  // NamesTheList when it is the list.
  void record(std::string_view action, std::initializer_list<std::string_view> fields);
  void record(std::string_view action, const PhoneRecord& record);

  // The line record() writes, ended by LF.
  std::string line_for(std::string_view action, std::initializer_list<std::string_view> fields);

 private:
  FileSystem& files_;
  Host& host_;
  LogText text_;
  std::string destination_;
  std::string list_path_;
  std::string node_;
  std::string user_;
};

}  // namespace dg
