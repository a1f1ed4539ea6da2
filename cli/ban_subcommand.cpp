/*
 * Adds one line to the ban file from a pattern, an optional reason and an optional expiry. Each
 * part is converted and checked before add_line is called, so a refused part changes nothing. What
 * add_line reports then picks the message and the exit status: a line already there, or one that
 * could never decide, ends with nothing done. For an added line the sysop is told what the pattern
 * matches, and the change is logged.
 */
#include "cli/ban_expiry.h"
#include "cli/subcommands.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_messages.h"
#include "cli_run/cli_text.h"
#include "store/bans/ban_file.h"

namespace dg {

namespace {

// A reason longer than this would not leave the line room in the longest
// line a ban file may hold.
constexpr std::size_t kLongestReason = 1024;

// The reason comes from --reason or from the second operand, and is empty when neither is given;
// both together are refused rather than one being dropped silently.
std::string reason_given(const Invocation& invocation, const CliText& text) {
  const bool by_option = invocation.values.count("--reason") != 0;
  if (by_option && invocation.operands.size() > 1)
    throw usage_failure("ban: give the reason once, as --reason or after the pattern");
  const std::string given = by_option                        ? invocation.value_of("--reason")
                            : invocation.operands.size() > 1 ? invocation.operands[1]
                                                             : "";
  std::string reason;
  if (auto why = entered_to_list(given, text.encoding_for(given), reason))
    throw trouble("ban: the reason " + *why);
  // The checks look at the converted text, since that is what the line will hold. A line end
  // inside the reason would split the ban into two lines of the file. The length counts bytes, not
  // characters, and exactly 1024 still passes.
  if (reason.find_first_of("\r\n") != std::string::npos) throw trouble("ban: the reason holds a line end");
  if (reason.find('\t') != std::string::npos) throw trouble("ban: the reason holds a TAB, which ends a field");
  if (reason.size() > kLongestReason)
    throw trouble("ban: the reason is longer than " + std::to_string(kLongestReason) + " bytes");
  return reason;
}

// Nothing when --expires is absent, which is not the same as a value that cannot be read: that one
// is a usage failure.
std::optional<BanClock::time_point> expiry_given(const Invocation& invocation, BanClock::time_point now) {
  if (invocation.values.count("--expires") == 0) return std::nullopt;
  const std::optional<BanClock::time_point> expiry = ban_expiry_from(invocation.value_of("--expires"), now);
  if (!expiry)
    throw usage_failure(
        "ban --expires: give a number of days (30d) or a date: YYYYMMDD, YYYY-MM-DD, "
        "YYYYMMDDThhmmss with an optional +hhmm");
  // An expiry equal to now counts as passed. "30d" lies 30 times 24 hours ahead, so it is dates
  // that get refused here.
  if (*expiry <= now) throw trouble("ban --expires: that time has passed already; nothing was changed");
  return expiry;
}

}  // namespace

int run_ban(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  NewBan ban;
  // Matched against the list's bytes, so kept in them.
  if (auto why = entered_to_list(invocation.operands[0], text.encoding_for(invocation.operands[0]), ban.pattern))
    throw trouble("ban: the pattern " + *why);
  if (auto refusal = ban_pattern_refusal(ban.pattern)) throw trouble("ban: that cannot be a pattern: " + *refusal);
  ban.reason = reason_given(invocation, text);
  ban.first = invocation.has("--first");
  // The list serves here only to give its path to the bans; no record is read or written.
  CliList list(environment, invocation.list_path);
  CliBans bans(environment, invocation, list.path());
  // Measured against the bans' own time, so this has to wait until bans exists.
  ban.expiry = expiry_given(invocation, bans.now());
  const BanAdded added = bans.add_line(ban);
  // earlier is read in the first two cases only, where it is the line of the file that made the
  // new one needless.
  switch (added.outcome) {
    case BanAdded::Outcome::kPresent:
      tell(environment.err, bans.path() + " holds " + text.quoted(ban.pattern) + " already (line " +
                                std::to_string(added.earlier->line_number) + "); nothing was changed");
      return cli_status::kNothingDone;
    case BanAdded::Outcome::kNeverDecides:
      tell(environment.err, text.quoted(ban.pattern) + " would never decide: " + bans.path() + " line " +
                                std::to_string(added.earlier->line_number) + " (" +
                                text.quoted(ban_key(*added.earlier)) +
                                ") comes first and matches every number it could; nothing was changed (ban "
                                "--first puts it at the top)");
      return cli_status::kNothingDone;
    case BanAdded::Outcome::kAdded: break;
  }
  // The file keeps the pattern as typed, for the BBS that reads it too; the
  // sysop is told how it is matched.
  if (const std::optional<BanLine> line = parse_ban_line(ban.pattern, 0))
    tell(environment.err, text.quoted(ban.pattern) + " bans " + pattern_meaning(*line));
  // Reached only for an added line, as the other outcomes have returned.
  CliChangeLog(environment, text.encoding()).record("ban", {ban.pattern, ban.reason});
  return cli_status::kDone;
}

}  // namespace dg
