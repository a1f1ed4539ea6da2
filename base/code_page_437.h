#pragma once
// Code page 437, the PC's character set, as a pure table: the screen shows
// every list byte through it, and the command line converts between the
// list's bytes and UTF-8 with it. No OS call; every part may use it.
//
// Two readings of one table:
// - the screen glyph of a byte (0x00 a blank, as the PC draws it);
// - the interchange character of a byte, one distinct character for each
//   of the 256 bytes, so that text converted to UTF-8 converts back to the
//   same bytes. It differs from the screen glyph only at 0x00, which is
//   U+2400 (the symbol for null) because the blank belongs to 0x20. 0xFF is
//   the no-break space U+00A0, distinct from the blank as it stands.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dg {

namespace cp437_detail {

// The PC's control-character pictures in 0x00-0x1F, ASCII, the house at
// 0x7F, then accented letters, line drawing, Greek and maths.
inline constexpr std::array<char32_t, 256> kScreenGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00  ☺☻♥♦♣♠•
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08 ◘○◙♂♀♪♫☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10 ►◄↕‼¶§▬↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18 ↑↓→←∟↔▲▼
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20  !"#$%&'
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 0x28 ()*+,-./
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30 01234567
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 0x38 89:;<=>?
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40 @ABCDEFG
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 0x48 HIJKLMNO
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50 PQRSTUVW
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 0x58 XYZ[\]^_
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60 `abcdefg
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 0x68 hijklmno
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70 pqrstuvw
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 0x78 xyz{|}~⌂
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80 Çüéâäàåç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88 êëèïîìÄÅ
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90 ÉæÆôöòûù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98 ÿÖÜ¢£¥₧ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0 áíóúñÑªº
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8 ¿⌐¬½¼¡«»
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0 ░▒▓│┤╡╢╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8 ╕╣║╗╝╜╛┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0 └┴┬├─┼╞╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8 ╚╔╩╦╠═╬╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0 ╨╤╥╙╘╒╓╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8 ╪┘┌█▄▌▐▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0 αßΓπΣσµτ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8 ΦΘΩδ∞φε∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0 ≡±≥≤⌠⌡÷≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8 °∙·√ⁿ²■
};

inline constexpr char32_t kNullSymbol = 0x2400;

struct Utf8Text {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return std::string_view(bytes.data(), size); }
};

constexpr Utf8Text encode_utf8(char32_t code_point) {
  Utf8Text text;
  if (code_point < 0x80) {
    text.bytes[0] = static_cast<char>(code_point);
    text.size = 1;
  } else if (code_point < 0x800) {
    text.bytes[0] = static_cast<char>(0xC0 | (code_point >> 6));
    text.bytes[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    text.size = 2;
  } else {
    // Every character of the table lies in the Basic Multilingual Plane.
    text.bytes[0] = static_cast<char>(0xE0 | (code_point >> 12));
    text.bytes[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text.bytes[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    text.size = 3;
  }
  return text;
}

constexpr char32_t interchange_of(std::size_t byte) { return byte == 0 ? kNullSymbol : kScreenGlyphs[byte]; }

template <char32_t (*kCodePoint)(std::size_t)>
constexpr std::array<Utf8Text, 256> utf8_table() {
  std::array<Utf8Text, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = encode_utf8(kCodePoint(i));
  return table;
}

constexpr char32_t screen_of(std::size_t byte) { return kScreenGlyphs[byte]; }

inline constexpr std::array<Utf8Text, 256> kScreenUtf8 = utf8_table<screen_of>();
inline constexpr std::array<Utf8Text, 256> kInterchangeUtf8 = utf8_table<interchange_of>();

struct Reverse {
  char32_t code_point;
  std::uint8_t byte;
};

// The interchange characters from 0x80 up and below 0x20 (with 0x7F),
// sorted by code point, for the way back from UTF-8.
constexpr std::array<Reverse, 161> reverse_table() {
  std::array<Reverse, 161> table{};
  std::size_t n = 0;
  for (std::size_t byte = 0; byte < 256; ++byte) {
    if (byte >= 0x20 && byte < 0x7F) continue;
    Reverse entry{interchange_of(byte), static_cast<std::uint8_t>(byte)};
    std::size_t at = n++;
    while (at > 0 && table[at - 1].code_point > entry.code_point) {
      table[at] = table[at - 1];
      --at;
    }
    table[at] = entry;
  }
  return table;
}

inline constexpr std::array<Reverse, 161> kReverse = reverse_table();

// One byte for each character, none of them printable ASCII (which maps to
// itself): the way back is the way there reversed.
constexpr bool one_byte_each(const std::array<Reverse, 161>& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].code_point >= 0x20 && table[i].code_point < 0x7F) return false;
    if (i > 0 && table[i - 1].code_point >= table[i].code_point) return false;
  }
  return true;
}
static_assert(one_byte_each(kReverse));

}  // namespace cp437_detail

constexpr bool is_printable_ascii(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

// The screen glyph of byte (0x00 a blank, 0x01 U+263A, 0x1B U+2190, 0xDB
// U+2588 ...), as a code point and as UTF-8 (one to three bytes).
constexpr char32_t cp437_code_point(std::uint8_t byte) { return cp437_detail::kScreenGlyphs[byte]; }
constexpr std::string_view cp437_glyph_utf8(std::uint8_t byte) { return cp437_detail::kScreenUtf8[byte].view(); }

// What a terminal is sent for byte: 0x20-0x7E as itself; any other byte as
// its screen glyph when the terminal takes UTF-8, else '?'. Never a control
// byte, so no byte of the list can start an escape sequence.
constexpr char32_t displayed_code_point(std::uint8_t byte, bool utf8) {
  return is_printable_ascii(byte) || utf8 ? cp437_code_point(byte) : U'?';
}
constexpr std::string_view displayed_text(std::uint8_t byte, bool utf8) {
  return is_printable_ascii(byte) || utf8 ? cp437_glyph_utf8(byte) : std::string_view("?", 1);
}

// The interchange character of byte: the screen glyph, but U+2400 for 0x00.
constexpr char32_t cp437_interchange_code_point(std::uint8_t byte) { return cp437_detail::interchange_of(byte); }
constexpr std::string_view cp437_interchange_utf8(std::uint8_t byte) {
  return cp437_detail::kInterchangeUtf8[byte].view();
}

// The byte whose interchange character is code_point, or nothing when code
// page 437 has no such character.
constexpr std::optional<std::uint8_t> cp437_byte_of(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<std::uint8_t>(code_point);
  const auto& table = cp437_detail::kReverse;
  std::size_t low = 0;
  std::size_t high = table.size();
  while (low < high) {
    std::size_t middle = (low + high) / 2;
    if (table[middle].code_point < code_point) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < table.size() && table[low].code_point == code_point) return table[low].byte;
  return std::nullopt;
}

}  // namespace dg
