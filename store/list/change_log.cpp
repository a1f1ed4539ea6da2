#include "store/list/change_log.h"

#include <ctime>

#include "base/code_page_437.h"
#include "base/path_text.h"

namespace dg {

namespace {

constexpr std::string_view kSystemLog = "syslog";

// system_text: the node and user, in the system's own encoding (UTF-8,
// whose bytes past 0x7F are never controls on their own).
void append_field(std::string& line, std::string_view field, LogText text, bool system_text = false) {
  line += '\t';
  for (char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && text == LogText::kUtf8) {
      line += cp437_interchange_utf8(byte);  // a letter or a sign of the list's code page
      continue;
    }
    switch (c) {
      case '\t': line += "\\t"; break;
      case '\r': line += "\\r"; break;
      case '\n': line += "\\n"; break;
      case '\\': line += "\\\\"; break;
      default:
        // No other control byte either (ESC, BEL, DEL ... from a list edited
        // by other means, and in the list's own bytes the C1 bytes
        // 0x80-0x9F, which some terminals take as controls: 0x9B begins a
        // sequence as ESC [ does): a log read on a terminal cannot drive it.
        if (byte < 0x20 || byte == 0x7f || (!system_text && byte >= 0x80 && byte <= 0x9f)) {
          constexpr char kHex[] = "0123456789abcdef";
          line += "\\x";
          line += kHex[byte >> 4];
          line += kHex[byte & 0xf];
        } else {
          line += c;
        }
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
  // The node and user come from the system, in its own encoding.
  for (std::string_view field : {std::string_view(node_), std::string_view(user_), action})
    append_field(line, field, LogText::kListBytes, true);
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
  std::unique_ptr<File> log = files_.open_side_file(destination_, files_.owner_of(folder_of(destination_)));
  if (!list_path_.empty()) {
    const std::optional<FileIdentity> list = files_.identity_of(list_path_);
    if (list && log->identity() == list) throw NamesTheList(destination_);
  }
  log->write(line.data(), line.size());
  log->close();
}

void ChangeLog::record(std::string_view action, const PhoneRecord& record) {
  this->record(action, {record.number, record.real_name, record.handle});
}

}  // namespace dg
