#pragma once
// The ban file's patterns, in the syntax BBS packages use for their own
// pattern files. One pattern a line:
//
//   ; comment          a line starting with ';' is skipped, as is a blank one
//   900^<TAB>reason    ends in '^': the number begins with 900
//   666~               ends in '~': 666 stands anywhere in the number
//   555*99             holds '*': begins with 555 and ends with 99
//   5550101234         anything else: the whole number
//   !900555^           starting with '!': an exception, which bans nothing
//
// Letter case never matters, and blanks (spaces and TABs) before a pattern
// and blanks after it are dropped. What follows the first TAB after the
// pattern is either a reason (text without '='), or TAB-separated key=value
// fields as a BBS writes them:
//
//   900^<TAB>t=20261226T023700+0000<TAB>e=20270101<TAB>r=premium rate
//
// r= (or reason=) the reason, t= (added=) when the line was added, e=
// (expires=) when it stops banning, u= (user=) who added it; any other field
// is kept and ignored. A line whose e= has passed is as if it were not there.
// The lines are tried in order and the first whose pattern matches decides.
// A pattern is tried on the number as it stands and on its digits alone, so
// 900^ bans 900-555-0100 and 9005550100.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

using BanClock = std::chrono::system_clock;

// A UTF-8 byte order mark, which a file saved by a Windows editor may begin
// with: passed over before the first line's pattern.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct BanLine {
  long line_number = 0;  // 1 for the file's first line
  std::string text;      // the line as it stands, without its line end
  std::string pattern;   // without the '!' of an exception, blanks dropped
  std::string matched;   // what numbers are tried on: matched_form(pattern)
  std::string reason;    // the reason or r= field, blanks dropped; may be empty
  std::string added;     // the t= field as it stands; may be empty
  std::string expires;   // the e= field as it stands; may be empty
  std::string user;      // the u= field as it stands; may be empty
  // When e= says the line stops banning; none when it has no e=, or one
  // that cannot be read (such a line bans for good: a date misread must not
  // let a banned caller in).
  std::optional<BanClock::time_point> expiry;
  bool exception = false;
};

// The line's pattern, or nothing for a comment, a blank line, or a line
// with no pattern before its TAB. line holds no line end (a CR before the LF
// is dropped here).
std::optional<BanLine> parse_ban_line(std::string_view line, long line_number);

// The pattern numbers are tried on: for a pattern of digits and dialling
// punctuation holding at least one of each, its digits and wildcards alone
// ("(555) 111-4444" is "5551114444"); any other pattern as it stands.
std::string matched_form(std::string_view pattern);

// In words, what numbers the line bans or lets through, for the ban
// command to say what it will match ("every number whose digits are
// 5551114444").
std::string pattern_meaning(const BanLine& line);

// Whether the line's e= has passed at now.
bool ban_line_expired(const BanLine& line, BanClock::time_point now);

// What a pattern (without the '!') asks of a number, in the order the
// syntax above reads it: a final '~', else a final '^', else a '*', else
// the whole number. text is the part to match (for kBothEnds the part
// before the first '*'), after the part after it.
struct PatternShape {
  enum class Kind { kWhole, kPrefix, kAnywhere, kBothEnds };
  Kind kind = Kind::kWhole;
  std::string_view text;
  std::string_view after;
};
PatternShape pattern_shape(std::string_view pattern);

// Whether the pattern (without the '!') matches candidate, in any case.
bool pattern_matches(std::string_view pattern, std::string_view candidate);

// Whether every text that later's pattern matches, earlier's matches too
// (so that earlier, tried first, decides for every number later could
// match), on the patterns alone. Answers false where it cannot tell.
bool pattern_covers(std::string_view earlier, std::string_view later);

// The line that bans number: the first whose pattern matches it, if that
// is no exception; nothing when none matches or an exception comes first.
// Lines expired at now are passed over.
const BanLine* banning_line(const std::vector<BanLine>& lines, std::string_view number,
                            BanClock::time_point now = BanClock::now());

// The text a line is known by to unban: its pattern, '!' first for an
// exception. Two such texts are the same in any letter case.
std::string ban_key(const BanLine& line);
bool same_ban_key(std::string_view a, std::string_view b);

}  // namespace dg
