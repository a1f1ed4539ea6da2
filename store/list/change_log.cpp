#include "store/list/change_log.h"

#include <ctime>

#include "base/code_page_437.h"
#include "base/path_text.h"

namespace dg {

namespace {

constexpr std::string_view kSystemLog = "syslog";

void append_escaped_byte(std::string& line, unsigned char byte) {
  constexpr char kHex[] = "0123456789abcdef";
  line += "\\x";
  line += kHex[byte >> 4];
  line += kHex[byte & 0xf];
}

// The length of the UTF-8 sequence at text[at], or 0 where none starts.
std::size_t utf8_length_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead < 0x80) length = 1;
  if (lead >= 0xc2 && lead <= 0xdf) length = 2;
  if (lead >= 0xe0 && lead <= 0xef) length = 3;
  if (lead >= 0xf0 && lead <= 0xf4) length = 4;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return 0;
  }
  return length;
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_length_at(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// A TAB, CR, LF or backslash as \t, \r, \n or \\; any other control byte
// (ESC, BEL, DEL ... from a list edited by other means) as \x1b and the
// like: a log read on a terminal cannot drive it. True when byte was one.
bool append_if_control(std::string& line, unsigned char byte) {
  switch (byte) {
    case '\t': line += "\\t"; return true;
    case '\r': line += "\\r"; return true;
    case '\n': line += "\\n"; return true;
    case '\\': line += "\\\\"; return true;
    default: break;
  }
  if (byte >= 0x20 && byte != 0x7f) return false;
  append_escaped_byte(line, byte);
  return true;
}

// The node and user come from the system (a drop file's caller name, a
// terminal's name): UTF-8 where they are (a C1 control, U+0080-U+009F,
// written \u0080 and the like: 0x9B begins a sequence as ESC [ does), and
// otherwise a BBS's code page 437 text, converted.
void append_system_field(std::string& line, std::string_view field) {
  line += '\t';
  const bool utf8 = is_utf8(field);
  for (std::size_t at = 0; at < field.size();) {
    const auto byte = static_cast<unsigned char>(field[at]);
    if (byte < 0x80) {
      if (!append_if_control(line, byte)) line += field[at];
      ++at;
      continue;
    }
    if (!utf8) {
      line += cp437_interchange_utf8(byte);
      ++at;
      continue;
    }
    const std::size_t length = utf8_length_at(field, at);
    const auto second = static_cast<unsigned char>(field[at + 1]);
    if (byte == 0xc2 && second <= 0x9f) {
      constexpr char kHex[] = "0123456789abcdef";
      line += "\\u00";
      line += kHex[second >> 4];
      line += kHex[second & 0xf];
    } else {
      line.append(field, at, length);
    }
    at += length;
  }
}

// A field of the list's: its bytes past 0x7F as the characters of the
// list's code page (kUtf8), or as they are, the C1 bytes 0x80-0x9F escaped
// (kListBytes, asked for by --encoding cp437).
void append_field(std::string& line, std::string_view field, LogText text) {
  line += '\t';
  for (char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && text == LogText::kUtf8) {
      line += cp437_interchange_utf8(byte);  // a letter or a sign of the list's code page
    } else if (byte >= 0x80 && byte <= 0x9f) {
      append_escaped_byte(line, byte);
    } else if (!append_if_control(line, byte)) {
      line += c;
    }
  }
}

std::string utc_time(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

std::string or_dash(const std::string& text) { return text.empty() ? "-" : text; }

}  // namespace

ChangeLog::ChangeLog(FileSystem& files, Host& host, LogText text) : files_(files), host_(host), text_(text) {
  destination_ = host.variable(kLogVariable).value_or("");
  if (!enabled()) return;
  node_ = or_dash(host.variable(kNodeVariable).value_or(""));
  if (node_ == "-") node_ = or_dash(host.terminal_name());
  user_ = or_dash(host.user_name());
}

std::string ChangeLog::line_for(std::string_view action, std::initializer_list<std::string_view> fields) {
  std::string line = utc_time(host_.now());
  for (std::string_view field : {std::string_view(node_), std::string_view(user_), action})
    append_system_field(line, field);
  for (std::string_view field : fields) append_field(line, field, text_);
  return line + '\n';
}

void ChangeLog::record(std::string_view action, std::initializer_list<std::string_view> fields) {
  if (!enabled()) return;
  const std::string line = line_for(action, fields);
  if (destination_ == kSystemLog) {
    host_.write_system_log(line.substr(0, line.size() - 1));
    return;
  }
  // The log may stand in a folder others write: never through a link, and
  // only into a file of this user's, the super-user's or the folder's owner's.
  // The list by any name (a link, a second name) is refused as that, before
  // the open refuses a link or a second name for what it is.
  const std::optional<FileIdentity> list = list_path_.empty() ? std::nullopt : files_.identity_of(list_path_);
  if (list && files_.identity_of(destination_) == list) throw NamesTheList(destination_);
  std::unique_ptr<File> log = files_.open_side_file(destination_, files_.owner_of(folder_of(destination_)));
  if (list && log->identity() == list) throw NamesTheList(destination_);
  log->write(line.data(), line.size());
  log->close();
}

void ChangeLog::record(std::string_view action, const PhoneRecord& record) {
  this->record(action, {record.number, record.real_name, record.handle});
}

}  // namespace dg
