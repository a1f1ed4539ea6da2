#pragma once
// The full-screen Check and Add when the number typed is banned (the ban
// file, store/bans/ban_file.h): a warning in the duplicate warning's style on
// rows 16 and 17, which neither dialogue uses, before the list is scanned.
// Without a ban file, or with no ban that matches, nothing is drawn.
//
// A ban file that cannot be read (a folder, unreadable, a line too long) is
// no reason to stop the sysop: the number is checked as if there were no
// ban file, and row 23 says so, once in the command however many numbers
// it takes.
#include <optional>
#include <string_view>

#include "commands/command_context.h"
#include "store/bans/ban_patterns.h"

namespace dg {

class BanWarning {
 public:
  explicit BanWarning(CommandContext& context) : context_(context) {}

  // Looks number up; when a line bans it, shows the warning (the reason, or
  // the pattern where the line gives none) and answers the line.
  std::optional<BanLine> warn_if_banned(std::string_view number);

 private:
  void tell_unusable(int error_number);

  CommandContext& context_;
  bool unusable_told_ = false;
};

// Add's question under the warning, "a[B]ort   [A]dd anyway": true for A.
// Either way the warning's rows are blank again afterwards.
bool operator_adds_banned_number(Console& console);

}  // namespace dg
