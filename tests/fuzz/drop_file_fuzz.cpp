// Any bytes read as a drop file give fields, never a crash or a read
// outside the buffer. The first byte picks DOOR.SYS, XTRN.DAT or
// DOOR32.SYS and the size of the pieces the bytes come in. Every field is
// one trimmed, non-blank line of at most 4096 bytes from the lines each
// layout names (never the password's line 14); a phone holds a digit and is
// not the no-phone placeholder; LF or CR LF line ends give the same fields,
// and so do the bytes in pieces of any size.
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
  require(text.size() <= dg::kLongestDropLine);
  require(text.find('\n') == std::string::npos);
  for (char end : {text.front(), text.back()}) require(end != ' ' && end != '\t' && end != '\r');
}

bool same(const dg::DropFile& a, const dg::DropFile& b) {
  return a.phone.text == b.phone.text && a.phone.line == b.phone.line && a.real_name.text == b.real_name.text &&
         a.handle.text == b.handle.text && a.handle.line == b.handle.line && a.node.text == b.node.text &&
         a.seconds_left.value == b.seconds_left.value && a.screen_rows.value == b.screen_rows.value &&
         a.comm_type.value == b.comm_type.value && a.comm_handle.value == b.comm_handle.value &&
         a.emulation.value == b.emulation.value && a.bbs_name.text == b.bbs_name.text &&
         a.phone.too_long == b.phone.too_long;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const dg::DropFileKind kinds[] = {dg::DropFileKind::kDoorSys, dg::DropFileKind::kXtrnDat,
                                    dg::DropFileKind::kDoor32Sys};
  const dg::DropFileKind kind = kinds[data[0] % 3];
  const std::size_t piece = 1 + data[0] / 3;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const dg::DropFile file = dg::read_drop_file(kind, bytes);
  switch (kind) {
    case dg::DropFileKind::kDoorSys:
      check_field(file.phone, {12, 13});
      check_field(file.real_name, {10});
      check_field(file.handle, {10, 36});
      check_field(file.node, {4});
      break;
    case dg::DropFileKind::kXtrnDat:
      check_field(file.phone, {18});
      check_field(file.real_name, {1});
      check_field(file.handle, {1});
      check_field(file.node, {8});
      break;
    case dg::DropFileKind::kDoor32Sys:
      require(!file.phone.text);
      check_field(file.real_name, {6});
      check_field(file.handle, {6, 7});
      check_field(file.node, {11});
      check_field(file.bbs_name, {4});
      break;
  }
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

  dg::DropFileReader in_pieces(kind);
  for (std::size_t at = 0; at < bytes.size() && in_pieces.take(std::string_view(bytes).substr(at, piece));)
    at += piece;
  require(same(file, in_pieces.finish()));
  return 0;
}
