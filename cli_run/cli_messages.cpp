/*
 * Builds the one-line texts a run puts on standard error, and writes them. The prefix is joined on
 * in one function, which the subject form and both writers go through, so their lines start alike.
 * The remaining functions return bare wording without prefix or newline, for a caller to pass on
 * as the text.
 */
#include "cli_run/cli_messages.h"

#include "base/field_lengths.h"

namespace dg {

namespace {
constexpr std::string_view kPrefix = "dialguard: ";
}  // namespace

std::string message(std::string_view text) {
  std::string line(kPrefix);
  line += text;
  return line;
}

std::string message_about(std::string_view subject, std::string_view text) {
  std::string line = message(subject);
  line += ": ";
  line += text;
  return line;
}

void tell(std::ostream& err, std::string_view text) { err << message(text) << '\n'; }

void tell_about(std::ostream& err, std::string_view subject, std::string_view text) {
  err << message_about(subject, text) << '\n';
}

std::string_view shown_path(std::string_view path) {
  // Noted before stripping, so that an empty path stays empty while "./" becomes "."; "././A"
  // comes out as "A".
  const bool named = !path.empty();
  while (path.substr(0, 2) == "./") path.remove_prefix(2);
  return named && path.empty() ? "." : path;  // "./" is the folder here
}

std::string data_after_end_mark_text(std::uint64_t mark_offset) {
  return "the list has data after an end mark (a Ctrl-Z at offset " + std::to_string(mark_offset) +
         "); nothing after it is read";
}

std::string end_mark_refusal_text(std::uint64_t mark_offset) {
  return "a Ctrl-Z end mark at offset " + std::to_string(mark_offset) +
         " has data after it, which no reader sees; nothing was added";
}

std::string moved_part_text(std::string_view part, std::uint64_t offset, std::string_view kept_in,
                            MoveTense tense) {
  return std::string(part) + " (from offset " + std::to_string(offset) +
         (tense == MoveTense::kMoved ? ") moved to " : ") would be moved to ") + std::string(kept_in);
}

std::string not_a_phone_list_text(std::uint64_t record, std::string_view number) {
  std::string shown;
  // Control bytes from the file become '?', so a stray CR or escape byte cannot disturb the
  // terminal or split the message.
  for (const char c : number) shown += c >= 0x20 && c != 0x7F ? c : '?';
  return "not a phone list: record " + std::to_string(record) + "'s number line is '" + shown + "' (" +
         std::to_string(kPhoneNumberLength) + " characters expected); --any-file writes to it anyway";
}

std::string lock_wait_detail(std::string_view what, std::chrono::milliseconds limit, std::string_view holders) {
  // Rounds to the nearest tenth in whole numbers: 250 ms gives 3 and reads "0.3 seconds", 5000 ms
  // gives 50 and reads "5 seconds"; just 10 tenths take the singular.
  const long long tenths = (limit.count() + 50) / 100;
  std::string seconds = std::to_string(tenths / 10);
  if (tenths % 10 != 0) seconds += "." + std::to_string(tenths % 10);
  std::string detail = "another process kept " + std::string(what) + " locked for " + seconds +
                       (tenths == 10 ? " second" : " seconds");
  if (!holders.empty()) detail += " (" + std::string(holders) + ")";
  return detail;
}

}  // namespace dg
