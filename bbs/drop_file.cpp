#include "bbs/drop_file.h"

#include <algorithm>

#include "base/ascii_case.h"
#include "base/number_digits.h"

namespace dg {
namespace {

constexpr long kMostMinutes = 60L * 24 * 366;
constexpr long kMostRows = 1000;
constexpr int kDoorSysLongForm = 52;

// The lines each layout has a field on, and the last line it reads.
struct Layout {
  std::vector<int> field_lines;
  int last_line;
};

const Layout& layout_of(DropFileKind kind) {
  static const Layout kDoorSys{{4, 10, 12, 13, 19, 21, 36}, kDoorSysLongForm};
  static const Layout kXtrnDat{{1, 8, 9, 11, 18}, 18};
  static const Layout kDoor32Sys{{1, 2, 4, 6, 7, 9, 10, 11}, 11};
  switch (kind) {
    case DropFileKind::kDoorSys: return kDoorSys;
    case DropFileKind::kXtrnDat: return kXtrnDat;
    case DropFileKind::kDoor32Sys: break;
  }
  return kDoor32Sys;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool is_dialling_punctuation(char c) {
  return c == ' ' || c == '-' || c == '(' || c == ')' || c == '.' || c == '/' || c == '+';
}

// A number as a BBS writes one: digits and dialling punctuation alone, and
// not the placeholder of a BBS that keeps no phone.
bool holds_phone(std::string_view text) {
  if (!std::all_of(text.begin(), text.end(),
                   [](char c) { return is_number_digit(c) || is_dialling_punctuation(c); }))
    return false;
  const std::string digits = number_digits(text);
  return !digits.empty() && digits != "1234567890";
}

// The held lines of one file, 1-based, with the count of lines it has.
class HeldLines {
 public:
  HeldLines(const std::vector<std::string>& held, const std::vector<bool>& too_long, int count)
      : held_(held), too_long_(too_long), count_(count) {}
  int count() const { return count_; }
  // Line n less the blanks around it; "" where it is not held.
  std::string_view trimmed(int n) const {
    if (n < 1 || n >= static_cast<int>(held_.size())) return {};
    std::string_view text = held_[static_cast<std::size_t>(n)];
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
  }
  bool too_long(int n) const { return n >= 1 && n < static_cast<int>(too_long_.size()) && too_long_[n]; }
  DropField field(int n) const {
    const std::string_view text = trimmed(n);
    if (text.empty()) return {std::nullopt, n, too_long(n)};
    return {std::string(text), n, false};
  }
  // Line n as a count of at most limit, times scale; with below_zero, a
  // count after a '-' is read as none left (0).
  DropNumber number(int n, long limit, long scale, bool below_zero = false) const {
    std::string_view text = trimmed(n);
    const bool negative = below_zero && !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 9) return {std::nullopt, n};
    long value = 0;
    for (char c : text) {
      if (!is_number_digit(c)) return {std::nullopt, n};
      value = value * 10 + (c - '0');
    }
    if (value > limit) return {std::nullopt, n};
    return {negative ? 0 : value * scale, n};
  }

 private:
  const std::vector<std::string>& held_;
  const std::vector<bool>& too_long_;
  int count_;
};

DropField phone_at(const HeldLines& lines, int n) {
  DropField field = lines.field(n);
  if (field.text && !holds_phone(*field.text)) field.text.reset();
  return field;
}

DropFile read_door_sys(const HeldLines& lines) {
  DropFile file;
  file.kind = DropFileKind::kDoorSys;
  file.phone = {std::nullopt, 12, lines.too_long(12)};
  for (int line : {12, 13}) {
    const DropField candidate = phone_at(lines, line);
    if (candidate.text) {
      file.phone = candidate;
      break;
    }
  }
  file.real_name = lines.field(10);
  file.handle = file.real_name;
  if (lines.count() >= kDoorSysLongForm && !lines.trimmed(36).empty()) file.handle = lines.field(36);
  file.node = lines.field(4);
  file.seconds_left = lines.number(19, kMostMinutes, 60, true);
  file.screen_rows = lines.number(21, kMostRows, 1);
  return file;
}

DropFile read_xtrn_dat(const HeldLines& lines) {
  DropFile file;
  file.kind = DropFileKind::kXtrnDat;
  file.phone = phone_at(lines, 18);
  file.real_name = lines.field(1);
  file.handle = file.real_name;
  file.node = lines.field(8);
  file.seconds_left = lines.number(9, kMostMinutes * 60, 1, true);
  file.screen_rows = lines.number(11, kMostRows, 1);
  return file;
}

// WWIV writes DOOR32.SYS line 9 in seconds, where the format has minutes;
// its line 4 is "WWIV" and its version.
bool written_by_wwiv(const DropField& bbs_name) {
  if (!bbs_name.text) return false;
  const std::string_view name = *bbs_name.text;
  return name.size() >= 4 && same_ignoring_ascii_case(name.substr(0, 4), "WWIV") &&
         (name.size() == 4 || is_blank(name[4]));
}

DropFile read_door32_sys(const HeldLines& lines) {
  DropFile file;
  file.kind = DropFileKind::kDoor32Sys;
  file.comm_type = lines.number(1, 9, 1);
  file.comm_handle = lines.number(2, 999999999, 1);
  if (lines.trimmed(2) == "-1") file.comm_handle = {-1, 2};
  file.bbs_name = lines.field(4);
  file.real_name = lines.field(6);
  file.handle = lines.field(7);
  if (!file.handle.text) file.handle = file.real_name;
  const long scale = written_by_wwiv(file.bbs_name) ? 1 : 60;
  file.seconds_left = lines.number(9, kMostMinutes * 60 / scale, scale, true);
  file.emulation = lines.number(10, 9, 1);
  file.node = lines.field(11);
  return file;
}

}  // namespace

std::optional<DropFileKind> drop_file_kind(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  if (same_ignoring_ascii_case(file_name, "DOOR.SYS")) return DropFileKind::kDoorSys;
  if (same_ignoring_ascii_case(file_name, "XTRN.DAT")) return DropFileKind::kXtrnDat;
  if (same_ignoring_ascii_case(file_name, "DOOR32.SYS")) return DropFileKind::kDoor32Sys;
  return std::nullopt;
}

const char* drop_file_kind_name(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::kDoorSys: return "DOOR.SYS";
    case DropFileKind::kXtrnDat: return "XTRN.DAT";
    case DropFileKind::kDoor32Sys: break;
  }
  return "DOOR32.SYS";
}

DropFileReader::DropFileReader(DropFileKind kind) : kind_(kind), last_line_(layout_of(kind).last_line) {
  held_.resize(static_cast<std::size_t>(last_line_) + 1);
  too_long_.resize(held_.size());
  wanted_.resize(held_.size());
  for (int line : layout_of(kind).field_lines) wanted_[static_cast<std::size_t>(line)] = true;
}

// A line is held (up to one byte past the longest, to tell it too long)
// only where the layout has a field.
bool DropFileReader::take(std::string_view bytes) {
  while (!bytes.empty() && lines_ < last_line_) {
    const std::size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    if (wanted_[static_cast<std::size_t>(lines_) + 1]) {
      const std::size_t room = kLongestDropLine + 1 - std::min(current_.size(), kLongestDropLine + 1);
      current_.append(part.substr(0, room));
    }
    if (!part.empty()) current_begun_ = true;
    if (part.find_first_not_of('\x1a') != std::string_view::npos) current_all_end_marks_ = false;
    if (end == std::string_view::npos) break;
    end_line();
    bytes.remove_prefix(end + 1);
  }
  return lines_ < last_line_;
}

void DropFileReader::end_line() {
  ++lines_;
  if (!current_.empty() && current_.back() == '\r') current_.pop_back();  // a CR LF's CR counts for nothing
  if (current_.size() > kLongestDropLine) {
    too_long_[static_cast<std::size_t>(lines_)] = true;
    current_.clear();
  }
  held_[static_cast<std::size_t>(lines_)] = std::move(current_);
  current_.clear();
  current_begun_ = false;
  current_all_end_marks_ = true;
}

DropFile DropFileReader::finish() {
  // The last line, unended, less a DOS end-of-file mark; nothing left of
  // it is no line. (A line not held counts too, by its first bytes.)
  if (lines_ < last_line_ && current_begun_ && !current_all_end_marks_) {
    while (!current_.empty() && current_.back() == '\x1a') current_.pop_back();
    end_line();
  }
  const HeldLines lines(held_, too_long_, lines_);
  switch (kind_) {
    case DropFileKind::kDoorSys: return read_door_sys(lines);
    case DropFileKind::kXtrnDat: return read_xtrn_dat(lines);
    case DropFileKind::kDoor32Sys: break;
  }
  return read_door32_sys(lines);
}

DropFile read_drop_file(DropFileKind kind, std::string_view bytes) {
  DropFileReader reader(kind);
  reader.take(bytes);
  return reader.finish();
}

}  // namespace dg
