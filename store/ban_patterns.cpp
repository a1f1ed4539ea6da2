/*
 * Turns one line of a ban file into a BanLine and decides which line, if any, bans a number.
 * banning_line tries the parsed patterns in the order given through pattern_matches, and the first
 * match ends the search. Text is compared through same_folded throughout, so letter case makes no
 * difference.
 */
#include "store/ban_patterns.h"

#include "base/ascii_case.h"
#include "store/number_digits.h"

namespace dg {

namespace {

bool same_folded(std::string_view a, std::string_view b) { return same_ignoring_ascii_case(a, b); }

bool begins_with(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && same_folded(text.substr(0, start.size()), start);
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && same_folded(text.substr(text.size() - end.size()), end);
}

bool holds(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  // An empty part is found at the first step, even in an empty text.
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    if (same_folded(text.substr(at, part.size()), part)) return true;
  }
  return false;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<BanLine> parse_ban_line(std::string_view line, long line_number) {
  // Splitting a CR LF file at its LFs leaves the CR here. Kept, it would stand after a closing '^'
  // or '~' and hide it from pattern_matches.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  BanLine parsed;
  parsed.line_number = line_number;
  parsed.text = std::string(line);
  if (line.empty() || line.front() == ';') return std::nullopt;
  const std::size_t tab = line.find('\t');
  std::string_view pattern = line.substr(0, tab);
  if (tab != std::string_view::npos) parsed.reason = std::string(trimmed(line.substr(tab + 1)));
  pattern = trimmed(pattern);
  // "! 900^<TAB>spam" gives exception set, pattern 900^ and reason spam. A lone '!' leaves no
  // pattern and is skipped like a blank line.
  if (!pattern.empty() && pattern.front() == '!') {
    parsed.exception = true;
    pattern = trimmed(pattern.substr(1));
  }
  if (pattern.empty()) return std::nullopt;
  parsed.pattern = std::string(pattern);
  return parsed;
}

bool pattern_matches(std::string_view pattern, std::string_view candidate) {
  // The closing marks are tested before '*', so in 55*5^ the star is an ordinary character.
  if (!pattern.empty() && pattern.back() == '~') return holds(candidate, pattern.substr(0, pattern.size() - 1));
  if (!pattern.empty() && pattern.back() == '^')
    return begins_with(candidate, pattern.substr(0, pattern.size() - 1));
  const std::size_t star = pattern.find('*');
  if (star != std::string_view::npos) {
    const std::string_view before = pattern.substr(0, star);
    const std::string_view after = pattern.substr(star + 1);
    // The length test keeps the two parts from sharing characters: 555*55 needs at least five, so
    // 5555 fails although it begins with 555 and ends with 55.
    return candidate.size() >= before.size() + after.size() && begins_with(candidate, before) &&
           ends_with(candidate, after);
  }
  return same_folded(pattern, candidate);
}

const BanLine* banning_line(const std::vector<BanLine>& lines, std::string_view number) {
  const std::string digits = number_digits(number);
  for (const BanLine& line : lines) {
    if (pattern_matches(line.pattern, number) || pattern_matches(line.pattern, digits)) {
      // An exception answers as if nothing had matched, and bans below it are not reached. The
      // pointer leads into lines and is good only while the caller keeps that vector unchanged.
      return line.exception ? nullptr : &line;
    }
  }
  return nullptr;
}

std::string ban_key(const BanLine& line) { return (line.exception ? "!" : "") + line.pattern; }

bool same_ban_key(std::string_view a, std::string_view b) { return same_folded(trimmed(a), trimmed(b)); }

}  // namespace dg
