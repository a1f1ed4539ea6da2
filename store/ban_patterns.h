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
// Letter case never matters, blanks around a pattern are dropped, and what
// follows a TAB is the reason. The lines are tried in order and the first
// whose pattern matches decides. A pattern is tried on the number as it
// stands and on its digits alone, so 900^ bans 900-555-0100 and 9005550100.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dg {

struct BanLine {
  long line_number = 0;  // 1 for the file's first line
  std::string text;      // the line as it stands, without its line end
  std::string pattern;   // without the '!' of an exception, blanks dropped
  std::string reason;    // after the TAB, blanks dropped; may be empty
  bool exception = false;
};

// The line's pattern, or nothing for a comment, a blank line, or a line
// with no pattern before its TAB. line holds no line end (a CR before the LF
// is dropped here).
std::optional<BanLine> parse_ban_line(std::string_view line, long line_number);

// Whether the pattern (without the '!') matches candidate, in any case.
bool pattern_matches(std::string_view pattern, std::string_view candidate);

// The line that bans number: the first whose pattern matches it, if that
// is no exception; nothing when none matches or an exception comes first.
const BanLine* banning_line(const std::vector<BanLine>& lines, std::string_view number);

// The text a line is known by to unban: its pattern, '!' first for an
// exception. Two such texts are the same in any letter case.
std::string ban_key(const BanLine& line);
bool same_ban_key(std::string_view a, std::string_view b);

}  // namespace dg
