#include "interchange/text_encoding.h"

#include <cstdint>
#include <cstdio>

#include "base/code_page_437.h"

namespace dg {

namespace {

constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Bytes a field of the list can never hold: the reading rules end a field
// at a line end and the data at Ctrl-Z.
constexpr bool unholdable(std::uint8_t byte) { return byte == '\n' || byte == '\r' || byte == 0x1A; }

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string code_point_name(char32_t c) { return "U+" + hex(static_cast<unsigned>(c), 4); }

// Characters that would not show as themselves in a message: combining
// marks, invisible and direction-changing formats, specials.
bool shows_as_itself(char32_t c) {
  return c >= 0xA0 && c != 0xAD && !(c >= 0x300 && c <= 0x36F) && !(c >= 0x200B && c <= 0x200F) &&
         !(c >= 0x2028 && c <= 0x202E) && !(c >= 0x2060 && c <= 0x206F) && !(c >= 0xFE00 && c <= 0xFE0F) &&
         c != 0xFEFF && !(c >= 0xFFF0 && c <= 0xFFFF) && c < 0xE0000;
}

std::string utf8_of(char32_t c) {
  std::string text;
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

// Decodes the UTF-8 character at text[at], moving at past it; nothing for
// a malformed sequence (overlong forms and surrogates included), at then
// left where it was.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at += length;
  return c;
}

std::optional<std::string> cp437_to_list(std::string_view text, std::string& out) {
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (is_control(byte) && byte < 0x80) return "holds a control character (byte 0x" + hex(byte, 2) + ")";
  }
  out.assign(text);
  return std::nullopt;
}

std::optional<std::string> utf8_to_list(std::string_view text, std::string& out) {
  out.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    const auto first = static_cast<std::uint8_t>(text[at]);
    if (is_printable_ascii(first)) {
      out += static_cast<char>(first);
      ++at;
      continue;
    }
    const std::optional<char32_t> c = first < 0x80 ? std::optional<char32_t>(text[at++]) : decode_utf8(text, at);
    if (!c) {
      return "holds a byte (0x" + hex(first, 2) +
             ") that is not UTF-8 text; --encoding cp437 takes bytes as they are";
    }
    if (is_control(*c)) return "holds a control character (" + code_point_name(*c) + ")";
    const std::optional<std::uint8_t> list_byte = cp437_byte_of(*c);
    if (!list_byte) return "holds " + describe_character(*c) + ", which code page 437 does not have";
    if (unholdable(*list_byte)) {
      return "holds " + describe_character(*c) + ", the code page's picture of " +
             (*list_byte == 0x1A ? "Ctrl-Z" : "a line end") + ", which a field of the list cannot hold";
    }
    out += static_cast<char>(*list_byte);
  }
  return std::nullopt;
}

}  // namespace

OutputForm output_form(TextEncoding encoding, bool is_terminal, bool locale_utf8) {
  if (is_terminal) return locale_utf8 ? OutputForm::kTerminalGlyphs : OutputForm::kTerminalAscii;
  return encoding == TextEncoding::kUtf8 ? OutputForm::kUtf8 : OutputForm::kBytes;
}

void append_shown(std::string& out, std::string_view list_text, OutputForm form) {
  if (form == OutputForm::kBytes) {
    out += list_text;
    return;
  }
  for (char c : list_text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (is_printable_ascii(byte)) {
      out += c;  // most of every list
    } else if (form == OutputForm::kUtf8) {
      out += cp437_interchange_utf8(byte);
    } else {
      out += displayed_text(byte, form == OutputForm::kTerminalGlyphs);
    }
  }
}

std::string shown(std::string_view list_text, OutputForm form) {
  std::string text;
  append_shown(text, list_text, form);
  return text;
}

std::optional<std::string> entered_to_list(std::string_view text, TextEncoding encoding, std::string& out) {
  return encoding == TextEncoding::kCp437 ? cp437_to_list(text, out) : utf8_to_list(text, out);
}

std::string describe_character(char32_t code_point) {
  if (!shows_as_itself(code_point)) return code_point_name(code_point);
  return "'" + utf8_of(code_point) + "' (" + code_point_name(code_point) + ")";
}

}  // namespace dg
