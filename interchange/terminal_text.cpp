/*
 * Filters text character by character on its way to a terminal and wraps that filter in a stream
 * buffer. Writes gather in pending_; a newline lets the lines up to it through, and a sync or the
 * destructor lets through the rest. Each stretch is filtered, then handed to the wrapped buffer,
 * which is held by reference and must outlive this one.
 */
#include "interchange/terminal_text.h"

#include <cstdint>

#include "base/code_page_437.h"

namespace dg {

namespace {

// The length of the UTF-8 sequence at text's start and its code point;
// 0 when it is none.
std::size_t utf8_sequence(std::string_view text, char32_t& code_point) {
  const auto first = static_cast<unsigned char>(text[0]);
  // 0xF5 and above come out as 3 here, so the next line has to refuse them by value.
  std::size_t length = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
  if (length == 0 || first >= 0xF5 || text.size() < length) return 0;
  code_point = first & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code_point = code_point << 6 | (next & 0x3F);
  }
  // Indexed by length: E0 80 80 decodes to 0, below the 0x800 a three-byte form must reach, and is
  // refused as overlong.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < least[length] || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string terminal_safe_text(std::string_view text, bool utf8) {
  std::string safe;
  safe.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7F)) {
      safe += static_cast<char>(byte);
      text.remove_prefix(1);
      continue;
    }
    if (byte < 0x80) {  // C0 controls and DEL
      safe += utf8 ? cp437_glyph_utf8(byte) : std::string_view("?");
      text.remove_prefix(1);
      continue;
    }
    char32_t code_point = 0;
    const std::size_t length = utf8 ? utf8_sequence(text, code_point) : 0;
    // A malformed sequence costs one byte, so the text after it is still read: E2 41 gives '?' and
    // then 'A'. A well-formed C1 control goes as a whole, C2 9B becoming one '?'.
    if (length == 0 || (code_point >= 0x80 && code_point <= 0x9F)) {
      safe += '?';
      text.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    safe.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return safe;
}

TerminalTextBuffer::TerminalTextBuffer(std::streambuf& out, bool (*utf8)()) : out_(out), utf8_(utf8) {}

TerminalTextBuffer::~TerminalTextBuffer() { sync(); }

TerminalTextBuffer::int_type TerminalTextBuffer::overflow(int_type character) {
  if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
  pending_ += traits_type::to_char_type(character);
  if (character == '\n') pass_lines(false);
  return character;
}

std::streamsize TerminalTextBuffer::xsputn(const char* data, std::streamsize count) {
  pending_.append(data, static_cast<std::size_t>(count));
  pass_lines(false);
  return count;
}

int TerminalTextBuffer::sync() {
  pass_lines(true);
  return out_.pubsync();
}

// Whole lines only, until a flush: a UTF-8 sequence is never split.
void TerminalTextBuffer::pass_lines(bool all) {
  const std::size_t last_line_end = pending_.rfind('\n');
  // "ab\ncd" has its last line end at 2, so three bytes go out and "cd" waits.
  const std::size_t end = all ? pending_.size() : last_line_end == std::string::npos ? 0 : last_line_end + 1;
  if (end == 0) return;
  const std::string safe = terminal_safe_text(std::string_view(pending_).substr(0, end), utf8_());
  out_.sputn(safe.data(), static_cast<std::streamsize>(safe.size()));
  pending_.erase(0, end);
}

}  // namespace dg
