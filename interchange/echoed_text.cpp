#include "interchange/echoed_text.h"

#include <cstdint>

#include "base/code_page_437.h"

namespace dg {

namespace {

bool as_is(std::uint8_t byte) { return is_printable_ascii(byte) || byte == '\n' || byte == '\t'; }

// The length of the UTF-8 sequence a lead byte begins; 0 for a byte no
// sequence begins with.
std::size_t sequence_length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  if (lead >= 0xE0 && lead < 0xF0) return 3;
  if (lead >= 0xF0 && lead < 0xF5) return 4;
  return 0;
}

void append_byte_shown(std::string& out, std::uint8_t byte, OutputForm form) {
  switch (form) {
    case OutputForm::kTerminalGlyphs: out += cp437_glyph_utf8(byte); break;
    case OutputForm::kTerminalAscii: out += '?'; break;
    case OutputForm::kUtf8:
    case OutputForm::kBytes: {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
}

}  // namespace

void append_echoed(std::string& out, std::string_view text, OutputForm form) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (as_is(byte)) {
      out += text[at++];
      continue;
    }
    std::size_t after = at + 1;
    if (byte >= 0x80) {
      std::size_t next = at;
      if (const std::optional<char32_t> c = decode_utf8(text, next)) {
        if (*c >= 0xA0) {  // a character, not a C1 control written in UTF-8
          out += form == OutputForm::kTerminalAscii ? std::string_view("?") : text.substr(at, next - at);
          at = next;
          continue;
        }
        after = next;  // each byte of the control is shown
      }
    }
    for (; at < after; ++at) append_byte_shown(out, static_cast<std::uint8_t>(text[at]), form);
  }
}

std::string echoed(std::string_view text, OutputForm form) {
  std::string out;
  append_echoed(out, text, form);
  return out;
}

bool echoes_as_is(std::string_view text) {
  for (char c : text) {
    if (!as_is(static_cast<std::uint8_t>(c))) return false;
  }
  return true;
}

std::size_t unfinished_character(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<std::uint8_t>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: the lead is further back
    return sequence_length(byte) > back ? back : 0;
  }
  return 0;
}

}  // namespace dg
