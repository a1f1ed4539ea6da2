#pragma once
// The ban file as a command-line run uses it: the file --bans names, else
// DIALGUARD_BANS, else DGBANS.DAT beside the list in any letter case. Every
// failure is a CliFailure naming the file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli_run/cli_environment.h"
#include "cli_run/invocation.h"
#include "interchange/text_encoding.h"
#include "store/ban_file.h"

namespace dg {

class CliBans {
 public:
  // list_path: the list's path as it exists now (CliList::path()).
  CliBans(CliEnvironment& environment, const Invocation& invocation, const std::string& list_path);

  const std::string& path() const { return path_; }
  // The line that bans number, or nothing (no ban file bans nothing).
  std::optional<BanLine> ban_for(std::string_view number);
  // Every pattern line, in order.
  std::vector<BanLine> lines();
  // ban and unban: see BanFile. Each waits for the lock as long as a
  // command-line run waits for the list's.
  std::optional<std::string> add_line(std::string_view pattern, std::string_view reason);
  std::vector<BanLine> remove_lines(std::string_view pattern);

  // "9005550100 is banned by DGBANS.DAT line 3 (900^): premium rate", the
  // number in the list's bytes, shown as a record is on standard error.
  std::string banned_message(std::string_view number, const BanLine& line) const;

 private:
  template <typename Work>
  auto run(Work&& work) -> decltype(work());

  CliEnvironment& environment_;
  BanFile file_;
  std::string path_;
  OutputForm err_form_;
};

}  // namespace dg
