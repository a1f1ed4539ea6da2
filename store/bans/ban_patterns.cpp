/*
 * Parses ban file lines into BanLine records and decides by them whether a number is banned.
 * parse_ban_line splits the pattern from its details and stores the form numbers are tried on;
 * pattern_shape reduces such a form to one of four kinds, and matching, covering and the
 * description in words all switch on that kind. banning_line walks the parsed lines in order, and
 * the first unexpired match settles the answer.
 */
#include "store/bans/ban_patterns.h"

#include "base/ascii_case.h"
#include "base/number_digits.h"
#include "store/bans/ban_file_dates.h"

namespace dg {

namespace {

bool same_folded(std::string_view a, std::string_view b) { return same_ignoring_ascii_case(a, b); }

bool begins_with(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && same_folded(text.substr(0, start.size()), start);
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && same_folded(text.substr(text.size() - end.size()), end);
}

// An empty part is held by any text, even an empty one, so the pattern "~" alone matches every
// number.
bool holds(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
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

// The fields a BBS writes after a pattern, by their short names and their
// long ones; the ones kept have a member of BanLine.
struct FieldName {
  std::string_view short_name;
  std::string_view long_name;
  // Null for a field that is recognised but not stored; knowing it keeps its text from being taken
  // for the reason.
  std::string BanLine::*member;
};
const FieldName kFieldNames[] = {
    {"r", "reason", &BanLine::reason}, {"t", "added", &BanLine::added}, {"e", "expires", &BanLine::expires},
    {"u", "user", &BanLine::user},     {"p", "prot", nullptr},          {"h", "host", nullptr},
};

const FieldName* field_named(std::string_view key) {
  for (const FieldName& name : kFieldNames) {
    if (same_folded(key, name.short_name) || same_folded(key, name.long_name)) return &name;
  }
  return nullptr;
}

// A field the BBS writes goes to its member and answers true; any other
// text answers false.
bool took_field(std::string_view field, BanLine& line) {
  const std::size_t equals = field.find('=');
  if (equals == std::string_view::npos) return false;
  const FieldName* name = field_named(trimmed(field.substr(0, equals)));
  if (name == nullptr) return false;
  // Only the first '=' divides, so r=a=b gives the reason "a=b". A field given twice keeps its
  // last value.
  if (name->member != nullptr) line.*(name->member) = std::string(trimmed(field.substr(equals + 1)));
  return true;
}

// What follows the pattern's TAB, a field a TAB: the BBS's named fields,
// and the first other text as the reason unless an r= gives one.
void take_details(std::string_view details, BanLine& line) {
  std::string text_reason;
  bool reason_seen = false;
  while (!details.empty()) {
    const std::size_t tab = details.find('\t');
    const std::string_view field = trimmed(details.substr(0, tab));
    // took_field must come before the test of reason_seen, or named fields after a free-text
    // reason would be lost. Further free texts are dropped.
    if (!field.empty() && !took_field(field, line) && !reason_seen) {
      text_reason = std::string(field);
      reason_seen = true;
    }
    if (tab == std::string_view::npos) break;
    details.remove_prefix(tab + 1);
  }
  // An r= wins over free text wherever it stands in the line, but an empty r= gives way to it.
  if (line.reason.empty()) line.reason = text_reason;
  // Read after the loop, so that the last e= is the one that counts.
  if (!line.expires.empty()) line.expiry = parse_ban_date(line.expires);
}

bool is_wildcard(char c) { return c == '^' || c == '~' || c == '*'; }

bool is_dialling_punctuation(char c) {
  return c == ' ' || c == '-' || c == '(' || c == ')' || c == '.' || c == '/' || c == '+';
}

}  // namespace

std::optional<BanLine> parse_ban_line(std::string_view line, long line_number) {
  if (line_number == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    line.remove_prefix(kByteOrderMark.size());
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Leading blanks, TABs among them, go before the first TAB is looked for; otherwise an indented
  // line would seem to have no pattern.
  std::string_view rest = line;
  while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
  if (rest.empty() || rest.front() == ';') return std::nullopt;
  const std::size_t tab = rest.find('\t');
  std::string_view pattern = trimmed(rest.substr(0, tab));
  bool exception = false;
  if (!pattern.empty() && pattern.front() == '!') {
    exception = true;
    pattern = trimmed(pattern.substr(1));
  }
  // Only a '!' with nothing after it gets here with an empty pattern, as rest begins with a
  // character that is not blank.
  if (pattern.empty()) return std::nullopt;
  BanLine parsed;
  parsed.line_number = line_number;
  parsed.text = std::string(line);
  parsed.pattern = std::string(pattern);
  parsed.matched = matched_form(pattern);
  parsed.exception = exception;
  if (tab != std::string_view::npos) take_details(rest.substr(tab + 1), parsed);
  return parsed;
}

// One character that is neither digit, punctuation nor wildcard leaves the whole pattern as it
// stands. "900-555^" becomes "900555^".
std::string matched_form(std::string_view pattern) {
  bool digit = false;
  bool punctuation = false;
  for (char c : pattern) {
    if (is_number_digit(c)) {
      digit = true;
    } else if (is_dialling_punctuation(c)) {
      punctuation = true;
    } else if (!is_wildcard(c)) {
      return std::string(pattern);
    }
  }
  // A pattern without a digit is left alone, since stripping "-^" would leave "^", which matches
  // every number.
  if (!digit || !punctuation) return std::string(pattern);
  std::string matched;
  for (char c : pattern) {
    if (!is_dialling_punctuation(c)) matched += c;
  }
  return matched;
}

std::string pattern_meaning(const BanLine& line) {
  const PatternShape shape = pattern_shape(line.matched);
  // The two forms differ only when punctuation was stripped. The subject is then the plural
  // "digits", so the verbs lose their s: "(555)*99" reads "every number whose digits begin with
  // 555 and end with 99".
  const bool on_digits = line.matched != line.pattern;
  // "every number whose digits begin with", "every number that begins with"
  auto verb = [&](const char* plain) { return std::string(plain) + (on_digits ? " " : "s "); };
  const std::string text(shape.text);
  const std::string after(shape.after);
  std::string meaning = on_digits ? "every number whose digits " : "every number that ";
  switch (shape.kind) {
    case PatternShape::Kind::kWhole: meaning += (on_digits ? "are " : "is ") + text; break;
    case PatternShape::Kind::kPrefix: meaning += verb("begin") + "with " + text; break;
    case PatternShape::Kind::kAnywhere: meaning += verb("hold") + text; break;
    case PatternShape::Kind::kBothEnds:
      if (text.empty()) {
        meaning += verb("end") + "with " + after;
      } else if (after.empty()) {
        meaning += verb("begin") + "with " + text;
      } else {
        meaning += verb("begin") + "with " + text + " and " + verb("end") + "with " + after;
      }
      break;
  }
  return line.exception ? meaning + ", let through" : meaning;
}

// The moment of expiry itself already counts as expired; a line with no expiry never is.
bool ban_line_expired(const BanLine& line, BanClock::time_point now) { return line.expiry && *line.expiry <= now; }

// text and after are views into pattern, so the shape must not outlive it. The order of the tests
// matters: in "555*99~" the final '~' wins and the star is an ordinary character of the text. Of
// several stars the first divides and the later ones stay in after.
PatternShape pattern_shape(std::string_view pattern) {
  using Kind = PatternShape::Kind;
  if (!pattern.empty() && pattern.back() == '~')
    return {Kind::kAnywhere, pattern.substr(0, pattern.size() - 1), {}};
  if (!pattern.empty() && pattern.back() == '^') return {Kind::kPrefix, pattern.substr(0, pattern.size() - 1), {}};
  const std::size_t star = pattern.find('*');
  if (star != std::string_view::npos) return {Kind::kBothEnds, pattern.substr(0, star), pattern.substr(star + 1)};
  return {Kind::kWhole, pattern, {}};
}

bool pattern_matches(std::string_view pattern, std::string_view candidate) {
  const PatternShape shape = pattern_shape(pattern);
  switch (shape.kind) {
    case PatternShape::Kind::kAnywhere: return holds(candidate, shape.text);
    case PatternShape::Kind::kPrefix: return begins_with(candidate, shape.text);
    case PatternShape::Kind::kBothEnds:
      // The length test keeps the two ends from sharing characters: "555*55" refuses 5555, though
      // it begins with 555 and ends with 55.
      return candidate.size() >= shape.text.size() + shape.after.size() && begins_with(candidate, shape.text) &&
             ends_with(candidate, shape.after);
    case PatternShape::Kind::kWhole: break;
  }
  return same_folded(pattern, candidate);
}

// Each kind as the set of texts it matches: anywhere(t) holds t; prefix(p)
// begins with p; both(b, a) begins with b and ends with a, at least |b| +
// |a| long; whole(w) is w. A text that holds t covers every text holding a
// longer part that holds t, and so on.
bool pattern_covers(std::string_view earlier, std::string_view later) {
  using Kind = PatternShape::Kind;
  const PatternShape e = pattern_shape(earlier);
  const PatternShape l = pattern_shape(later);
  switch (e.kind) {
    case Kind::kWhole: return l.kind == Kind::kWhole && same_folded(e.text, l.text);
    case Kind::kAnywhere:
      // It is enough that one fixed part of later holds the text: "55~" covers "1555^", since
      // every match of that contains 1555.
      return holds(l.text, e.text) || (l.kind == Kind::kBothEnds && holds(l.after, e.text)) || e.text.empty();
    // "900^" covers "900555^" and "900*99" but not "900~", whose 900 may stand further in.
    case Kind::kPrefix: return l.kind != Kind::kAnywhere ? begins_with(l.text, e.text) : e.text.empty();
    case Kind::kBothEnds:
      // A whole pattern matches a single text, so trying that text settles it.
      if (l.kind == Kind::kWhole) return pattern_matches(earlier, later);
      // With nothing after the star, "900*" asks the same as "900^".
      if (e.after.empty()) return l.kind != Kind::kAnywhere && begins_with(l.text, e.text);
      // Both ends of later are at least as long as those of earlier, so the length rule holds too:
      // "5*9" covers "55*99".
      return l.kind == Kind::kBothEnds && begins_with(l.text, e.text) && ends_with(l.after, e.after);
  }
  return false;
}

const BanLine* banning_line(const std::vector<BanLine>& lines, std::string_view number, BanClock::time_point now) {
  const std::string digits = number_digits(number);
  for (const BanLine& line : lines) {
    // Passed over before matching, so that an expired exception no longer lets a number through.
    if (ban_line_expired(line, now)) continue;
    if (pattern_matches(line.matched, number) || pattern_matches(line.matched, digits)) {
      // The first match ends the walk either way. The pointer is into lines and lasts only while
      // that vector is unchanged.
      return line.exception ? nullptr : &line;
    }
  }
  return nullptr;
}

// Built on pattern, not matched: "900-555^" and "900555^" match alike but have different keys.
std::string ban_key(const BanLine& line) { return (line.exception ? "!" : "") + line.pattern; }

bool same_ban_key(std::string_view a, std::string_view b) { return same_folded(trimmed(a), trimmed(b)); }

}  // namespace dg
