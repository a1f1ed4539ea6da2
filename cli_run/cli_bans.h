#pragma once
// The ban file as a command-line run uses it: the file --bans names, else
// DIALGUARD_BANS, else DGBANS.DAT beside the list in any letter case. Every
// failure is a CliFailure naming the file (and the line, for a line too
// long to be a ban line).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli_run/cli_environment.h"
#include "cli_run/cli_text.h"
#include "cli_run/invocation.h"
#include "interchange/text_encoding.h"
#include "store/bans/ban_file.h"

namespace dg {

class CliBans {
 public:
  // list_path: the list's path as it exists now (CliList::path()).
  CliBans(CliEnvironment& environment, const Invocation& invocation, const std::string& list_path);

  const std::string& path() const { return path_; }
  BanClock::time_point now() const { return file_.now(); }
  // The line that bans number, or nothing (no ban file bans nothing).
  std::optional<BanLine> ban_for(std::string_view number);
  // Every pattern line in order, one at a time.
  void visit_lines(const std::function<bool(const BanLine&)>& visit);
  // The lines arranged for an import's many numbers (BanMatcher).
  BanMatcher matcher();
  // The matcher's answer, as ban_for's.
  std::optional<BanLine> ban_in(const BanMatcher& matcher, std::string_view number);
  // ban, unban and bans --prune: see BanFile. Each waits for the lock as
  // long as a command-line run waits for the list's.
  BanAdded add_line(const NewBan& ban);
  std::vector<BanLine> remove_lines(std::string_view pattern);
  std::size_t prune_lines(const std::function<void(const BanLine&)>& removed);

  // "9005550100 is banned by DGBANS.DAT line 3 (900^): premium rate", the
  // number in the list's bytes, shown as a record is on standard error;
  // the reason is the line's r= (or plain) reason, never its other fields.
  std::string banned_message(std::string_view number, const BanLine& line) const;

 private:
  template <typename Work>
  auto run(Work&& work) -> decltype(work());

  CliEnvironment& environment_;
  BanFile file_;
  std::string path_;
  CliText text_;
};

}  // namespace dg
