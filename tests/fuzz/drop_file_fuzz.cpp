// Any bytes read as a drop file give fields, never a crash or a read
// outside the buffer. The first byte picks DOOR.SYS or XTRN.DAT. Every
// field is one trimmed, non-blank line from the lines each layout names
// (never the password's line 14); a phone holds a digit and is not the
// no-phone placeholder; and LF or CR LF line ends give the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/number_digits.h"
#include "bbs/drop_file.h"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

void check_field(const dg::DropField& field, std::initializer_list<int> lines) {
  bool known_line = false;
  for (int line : lines) known_line = known_line || field.line == line;
  require(known_line);
  if (!field.text) return;
  const std::string& text = *field.text;
  require(!text.empty());
  require(text.find('\n') == std::string::npos);
  for (char end : {text.front(), text.back()}) require(end != ' ' && end != '\t' && end != '\r');
}

bool same(const dg::DropFile& a, const dg::DropFile& b) {
  return a.phone.text == b.phone.text && a.phone.line == b.phone.line && a.real_name.text == b.real_name.text &&
         a.handle.text == b.handle.text && a.handle.line == b.handle.line && a.node.text == b.node.text &&
         a.seconds_left.value == b.seconds_left.value && a.screen_rows.value == b.screen_rows.value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto kind = data[0] % 2 == 0 ? dg::DropFileKind::kDoorSys : dg::DropFileKind::kXtrnDat;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const dg::DropFile file = dg::read_drop_file(kind, bytes);
  const bool door = kind == dg::DropFileKind::kDoorSys;
  check_field(file.phone, door ? std::initializer_list<int>{12, 13} : std::initializer_list<int>{18});
  check_field(file.real_name, {door ? 10 : 1});
  check_field(file.handle, door ? std::initializer_list<int>{10, 36} : std::initializer_list<int>{1});
  check_field(file.node, {door ? 4 : 8});
  if (file.phone.text) {
    const std::string digits = dg::number_digits(*file.phone.text);
    require(!digits.empty() && digits != "1234567890");
  }
  for (const dg::DropNumber& number : {file.seconds_left, file.screen_rows}) {
    require(!number.value || *number.value >= 0);
  }

  std::string crlf;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) crlf += '\r';
    crlf += bytes[i];
  }
  require(same(file, dg::read_drop_file(kind, crlf)));
  return 0;
}
