#include "bbs/drop_file.h"

#include <limits>
#include <vector>

#include "base/ascii_case.h"
#include "base/number_digits.h"

namespace dg {
namespace {

// The lines of bytes, each less its line end, 1-based through line(n).
class DropLines {
 public:
  explicit DropLines(std::string_view bytes) {
    while (!bytes.empty() && bytes.back() == '\x1a') bytes.remove_suffix(1);
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      lines_.push_back(bytes.substr(0, end));
      if (end == std::string_view::npos) break;
      bytes.remove_prefix(end + 1);
    }
  }
  int count() const { return static_cast<int>(lines_.size()); }
  // Line n less its CRs and the blanks around it; "" past the end.
  std::string_view trimmed(int n) const {
    if (n < 1 || n > count()) return {};
    std::string_view text = lines_[static_cast<std::size_t>(n - 1)];
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
  }
  DropField field(int n) const {
    const std::string_view text = trimmed(n);
    if (text.empty()) return {std::nullopt, n};
    return {std::string(text), n};
  }
  // Line n as a count no greater than limit, times scale.
  DropNumber number(int n, long limit, long scale) const {
    const std::string_view text = trimmed(n);
    if (text.empty() || text.size() > 9) return {std::nullopt, n};
    long value = 0;
    for (char c : text) {
      if (!is_number_digit(c)) return {std::nullopt, n};
      value = value * 10 + (c - '0');
    }
    if (value > limit) return {std::nullopt, n};
    return {value * scale, n};
  }

 private:
  std::vector<std::string_view> lines_;
};

constexpr long kMostMinutes = 60L * 24 * 366;
constexpr long kMostRows = 1000;
constexpr int kDoorSysLongForm = 52;

bool holds_phone(std::string_view text) {
  const std::string digits = number_digits(text);
  return !digits.empty() && digits != "1234567890";
}

DropFile read_door_sys(const DropLines& lines) {
  DropFile file;
  file.kind = DropFileKind::kDoorSys;
  file.phone = {std::nullopt, 12};
  for (int line : {12, 13}) {
    if (holds_phone(lines.trimmed(line))) {
      file.phone = lines.field(line);
      break;
    }
  }
  file.real_name = lines.field(10);
  file.handle = file.real_name;
  if (lines.count() >= kDoorSysLongForm && !lines.trimmed(36).empty()) file.handle = lines.field(36);
  file.node = lines.field(4);
  file.seconds_left = lines.number(19, kMostMinutes, 60);
  file.screen_rows = lines.number(21, kMostRows, 1);
  return file;
}

DropFile read_xtrn_dat(const DropLines& lines) {
  DropFile file;
  file.kind = DropFileKind::kXtrnDat;
  file.phone = lines.field(18);
  if (file.phone.text && !holds_phone(*file.phone.text)) file.phone.text.reset();
  file.real_name = lines.field(1);
  file.handle = file.real_name;
  file.node = lines.field(8);
  file.seconds_left = lines.number(9, kMostMinutes * 60, 1);
  file.screen_rows = lines.number(11, kMostRows, 1);
  return file;
}

}  // namespace

std::optional<DropFileKind> drop_file_kind(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  if (same_ignoring_ascii_case(file_name, "DOOR.SYS")) return DropFileKind::kDoorSys;
  if (same_ignoring_ascii_case(file_name, "XTRN.DAT")) return DropFileKind::kXtrnDat;
  return std::nullopt;
}

const char* drop_file_kind_name(DropFileKind kind) {
  return kind == DropFileKind::kDoorSys ? "DOOR.SYS" : "XTRN.DAT";
}

DropFile read_drop_file(DropFileKind kind, std::string_view bytes) {
  const DropLines lines(bytes);
  return kind == DropFileKind::kDoorSys ? read_door_sys(lines) : read_xtrn_dat(lines);
}

}  // namespace dg
