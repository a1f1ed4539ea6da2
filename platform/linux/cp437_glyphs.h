#pragma once
// How a byte of the screen model is shown on a Linux terminal. The model
// holds bytes as a PC screen does; printable ASCII is shown as itself and
// every other byte as the code page 437 glyph the PC would draw, so that no
// byte from the phone list can ever reach the terminal raw and be taken as
// part of an escape sequence.
#include <cstdint>
#include <string_view>

namespace dg {

// The Unicode code point of the code page 437 glyph for byte (0x00 is shown
// as a blank, 0x01 as U+263A, 0x1B as U+2190, 0xDB as U+2588 ...).
char32_t cp437_code_point(std::uint8_t byte);

// The same glyph as UTF-8 (one to three bytes).
std::string_view cp437_glyph_utf8(std::uint8_t byte);

// The code point to show for byte: 0x20-0x7E as itself; any other byte as
// its glyph when the terminal takes UTF-8, else '?'.
char32_t displayed_code_point(std::uint8_t byte, bool utf8);

// The bytes to send for byte under the same rule: never a control byte.
std::string_view displayed_text(std::uint8_t byte, bool utf8);

// True when the locale in force (after setlocale) encodes text as UTF-8.
bool locale_is_utf8();

}  // namespace dg
