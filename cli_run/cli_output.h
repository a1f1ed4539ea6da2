#pragma once
// A file the command line writes by name (export's workbook, import's
// rejects file, any output to come), opened one way for all:
//   - a new name is made by this run alone (never through a link, never
//     over a name made meanwhile) and removed again if the output fails;
//   - an existing name is replaced only when it is a regular file of one
//     name (no hard links) that this user owns, by a new file put in its
//     place whole; nothing is ever written into it;
//   - never the list, its lock file, the ban file, its lock file or the
//     change log, under any name (the same device and inode);
//   - a folder, symbolic link, named pipe, device or socket is refused,
//     with what it is;
//   - "-" and "/dev/stdout" are standard output where that is a pipe or a
//     regular file: the output is made in a scratch file and copied there
//     once whole; a terminal is refused.
// Every refusal and failure is a CliFailure (status 2) naming the file.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli_run/cli_environment.h"
#include "platform/file_system.h"

namespace dg {

// A file no output may be: its path and what it is ("the list").
struct KeptOffFile {
  std::string path;
  std::string what;
};

// The list at list_path and its lock file, the ban file at bans_path and
// its lock file, and the change log DIALGUARD_LOG names.
std::vector<KeptOffFile> files_kept_off(CliEnvironment& environment, const std::string& list_path,
                                        const std::string& bans_path);

class CliOutput {
 public:
  // Refuses now what the open would refuse (nothing is made yet).
  CliOutput(CliEnvironment& environment, std::string path, std::vector<KeptOffFile> kept_off);
  // An output not finished leaves nothing: a name it made is removed, a
  // file it replaces stays as it was.
  ~CliOutput();
  CliOutput(const CliOutput&) = delete;
  CliOutput& operator=(const CliOutput&) = delete;

  const std::string& path() const { return path_; }
  bool to_standard_output() const { return to_standard_output_; }
  // The file to write, opened the first time.
  File& file();
  // Puts the output in place whole (opening it if no byte was written).
  void finish();

 private:
  enum class Way { kNewName, kReplace, kStandardOutput };
  Way way_for_name() const;
  void refuse_kept_off(const std::optional<FileIdentity>& identity, const std::string& subject) const;

  CliEnvironment& environment_;
  std::string path_;
  std::vector<KeptOffFile> kept_off_;
  bool to_standard_output_ = false;
  Way way_ = Way::kNewName;
  std::unique_ptr<File> file_;
  std::unique_ptr<File> standard_output_;
  std::optional<FileIdentity> made_;  // the new name's file, while it may need removing
  bool finished_ = false;
};

}  // namespace dg
