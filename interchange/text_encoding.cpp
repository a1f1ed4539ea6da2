/*
 * Turns text from outside into code page 437 list bytes, and list bytes into text for an output
 * stream, and words the refusal when text cannot be stored. Entered text goes through
 * entered_to_list, which checks raw cp437 bytes or decodes the other encodings character by
 * character, looks each one up in the code page and, if asked, falls back on nearest_cp437_text.
 * decode_utf8 is the shared reader behind entry, the mixed-bytes conversion and the
 * well-formedness check. When it fails on entered text, likely_encoding and not_utf8_hint can
 * supply advice for the message. The functions keep no state between calls.
 */
#include "interchange/text_encoding.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "base/code_page_437.h"
#include "interchange/transliteration.h"
#include "store/list/list_format.h"

namespace dg {

namespace {

constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

std::string hex(unsigned value, int digits) {
  char text[16];
  // The width is a minimum, not a limit: with 4 digits, 0xE9 gives "00E9" and 0x1F600 gives
  // "1F600".
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string code_point_name(char32_t c) { return "U+" + hex(static_cast<unsigned>(c), 4); }

// Characters that would not show as themselves in a message: combining
// marks, invisible and direction-changing formats, specials.
bool shows_as_itself(char32_t c) {
  // ASCII answers false as well, so a message names it by number alone.
  return c >= 0xA0 && c != 0xAD && !(c >= 0x300 && c <= 0x36F) && !(c >= 0x200B && c <= 0x200F) &&
         !(c >= 0x2028 && c <= 0x202E) && !(c >= 0x2060 && c <= 0x206F) && !(c >= 0xFE00 && c <= 0xFE0F) &&
         c != 0xFEFF && !(c >= 0xFFF0 && c <= 0xFFFF) && c < 0xE0000;
}

// U+0151 takes the two-byte branch: 0x151 >> 6 is 5, giving 0xC5, and the low six bits 0x11 give
// 0x91. Surrogates are not checked for here.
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

std::optional<std::string> cp437_to_list(std::string_view text, std::string& out) {
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // is_control also covers 0x80-0x9F, which are C1 controls in Unicode but ordinary characters
    // in code page 437, hence the second test.
    if (is_control(byte) && byte < 0x80) return "holds a control character (byte 0x" + hex(byte, 2) + ")";
  }
  out.assign(text);
  return std::nullopt;
}

// Windows-1252 at 0x80-0x9F (0: a byte it leaves undefined); elsewhere it
// is ISO 8859-1, whose code points equal its bytes.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<char32_t> cp1252_character(std::uint8_t byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  // A table entry of 0 can serve as "undefined" because a real zero byte has already returned
  // above.
  const char32_t c = kCp1252High[byte - 0x80];
  if (c == 0) return std::nullopt;
  return c;
}

std::string not_utf8_message(std::uint8_t byte, std::string_view text, const EntryOptions& options) {
  std::string message = "holds a byte (0x" + hex(byte, 2) + ") that is not UTF-8 text";
  // The hint judges the whole text, not just the byte that failed, since one byte seldom settles
  // the encoding.
  if (options.hint_encoding) message += "; " + not_utf8_hint(likely_encoding(text));
  return message;
}

// Text read as Unicode characters, one at a time, into the list's bytes.
std::optional<std::string> unicode_to_list(std::string_view text, TextEncoding encoding, std::string& out,
                                           const EntryOptions& options) {
  out.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    const auto first = static_cast<std::uint8_t>(text[at]);
    if (is_printable_ascii(first)) {
      out += static_cast<char>(first);
      ++at;
      continue;
    }
    std::optional<char32_t> c;
    if (first >= 0x80 && encoding == TextEncoding::kUtf8) {
      // decode_utf8 moves at itself when it succeeds, so this branch must not advance it again as
      // the other two do.
      c = decode_utf8(text, at);
      if (!c) return not_utf8_message(first, text, options);
    } else if (first >= 0x80 && encoding == TextEncoding::kCp1252) {
      c = cp1252_character(first);
      if (!c) return "holds a byte (0x" + hex(first, 2) + ") that Windows-1252 leaves undefined";
      ++at;
    } else {
      c = first;  // ASCII, and ISO 8859-1, whose code points are its bytes
      ++at;
    }
    // The test comes after decoding because the same byte differs by encoding: 0x85 is the control
    // U+0085 in ISO 8859-1 and is refused, but in Windows-1252 it is U+2026 and goes on.
    if (is_control(*c)) return "holds a control character (" + code_point_name(*c) + ")";
    const std::optional<std::uint8_t> list_byte = cp437_byte_of(*c);
    // A character the code page has can still fail here, when its byte is one a field cannot hold.
    // It then gets the same chance of a near text as a character the code page lacks: U+2192 (byte
    // 0x1A) falls among the dropped arrows, so nothing is added to out and the change is recorded
    // with empty text.
    if (list_byte && !unstorable_in_field(static_cast<char>(*list_byte))) {
      out += static_cast<char>(*list_byte);
      continue;
    }
    if (options.changes != nullptr) {
      if (const std::optional<std::string_view> near = nearest_cp437_text(*c)) {
        out += *near;
        // The recorded view points into the transliteration tables' constant text, so it stays
        // valid after this call.
        options.changes->push_back({*c, *near});
        continue;
      }
    }
    if (!list_byte) return "holds " + describe_character(*c) + ", which code page 437 does not have";
    return "holds " + describe_character(*c) + ", the code page's picture of " +
           (*list_byte == 0x1A ? "Ctrl-Z" : "a line end") + ", which a field of the list cannot hold";
  }
  return std::nullopt;
}

}  // namespace

std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  // Length 0 marks a byte that cannot start a sequence: continuation bytes, 0xC0 and 0xC1
  // (overlong forms only), and 0xF5 up. ASCII gets 0 too, so callers test for it first; at must be
  // inside text.
  std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For E2 82
  // AC, c starts as 0x2, becomes 0x82, then 0x20AC.
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by length, the smallest value that needs that many bytes. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong; F4 90 80 80 gives 0x110000, past the last code point.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  at += length;
  return c;
}

OutputForm output_form(TextEncoding encoding, bool is_terminal, bool locale_utf8) {
  if (is_terminal) return locale_utf8 ? OutputForm::kTerminalGlyphs : OutputForm::kTerminalAscii;
  return encoding == TextEncoding::kCp437 ? OutputForm::kBytes : OutputForm::kUtf8;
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

std::optional<TextEncoding> text_encoding_named(std::string_view name) {
  if (name == "utf8") return TextEncoding::kUtf8;
  if (name == "cp437") return TextEncoding::kCp437;
  if (name == "cp1252") return TextEncoding::kCp1252;
  if (name == "latin1") return TextEncoding::kLatin1;
  return std::nullopt;
}

// On a refusal out must not be used: the cp437 path leaves it as it was, while the Unicode path
// has cleared it and may hold the part converted so far, with changes already appended for that
// part. The cp437 path ignores options.
std::optional<std::string> entered_to_list(std::string_view text, TextEncoding encoding, std::string& out,
                                           const EntryOptions& options) {
  return encoding == TextEncoding::kCp437 ? cp437_to_list(text, out)
                                          : unicode_to_list(text, encoding, out, options);
}

std::string bytes_as_utf8(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      text += c;
    } else if (encoding == TextEncoding::kCp437) {
      text += cp437_interchange_utf8(byte);
    } else {
      const std::optional<char32_t> read =
          encoding == TextEncoding::kCp1252 ? cp1252_character(byte) : std::optional<char32_t>(byte);
      // An undefined Windows-1252 byte keeps its own number: 0x81 becomes U+0081, written C2 81.
      text += utf8_of(read.value_or(byte));
    }
  }
  return text;
}

std::string mixed_bytes_as_utf8(std::string_view bytes, TextEncoding others) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t start = at;
    // The condition also does the work: a successful decode moves at past the sequence, a failed
    // one leaves it on the bad byte, which alone is converted. With ISO 8859-1 as others, C3 A9 E9
    // keeps its first two bytes, and the lone E9 becomes another C3 A9.
    if (static_cast<std::uint8_t>(bytes[at]) >= 0x80 && !decode_utf8(bytes, at)) {
      text += bytes_as_utf8(bytes.substr(at, 1), others);
      ++at;
      continue;
    }
    // at is still at start only when the byte was ASCII and no decode ran.
    if (at == start) ++at;  // ASCII
    text.append(bytes.substr(start, at - start));
  }
  return text;
}

bool reads_as_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<std::uint8_t>(text[at]) < 0x80) {
      ++at;
    } else if (!decode_utf8(text, at)) {
      return false;
    }
  }
  return true;
}

LikelyEncoding likely_encoding(std::string_view text) {
  bool cp1252 = true;
  const auto letter = [&](std::size_t i) {
    // The cast matters: isalpha is undefined for the negative values a signed char gives from 0x80
    // up.
    return i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) != 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    // Bytes from 0xC0 up do not count against Windows-1252, so text with no byte in 0x80-0xBF ends
    // as kCp1252.
    if (byte < 0x80 || byte >= 0xC0) continue;
    // One undefined byte rules Windows-1252 out, whatever the rest of the text suggests.
    if (!cp1252_character(byte)) return LikelyEncoding::kCp437;
    const bool between_letters = i > 0 && letter(i - 1) && letter(i + 1);
    // Its letters (and the apostrophe, in a word too) stand anywhere; its
    // punctuation inside a word is a DOS letter; any other byte below 0xC0
    // is a sign Windows-1252 text rarely holds and a letter in code page 437.
    constexpr std::string_view kLetters = "\x92\x8A\x8C\x8E\x9A\x9C\x9E\x9F";
    constexpr std::string_view kPunctuation = "\x80\x85\x91\x93\x94\x96\x97\x99";
    if (kLetters.find(static_cast<char>(byte)) != std::string_view::npos) continue;
    // Quotes around a word, "\x93" before Ace and "\x94" after it, keep cp1252 true. In "K\x94ln"
    // the same 0x94 stands between letters, where code page 437 reads "ö", so the answer drops to
    // kEither.
    if (kPunctuation.find(static_cast<char>(byte)) == std::string_view::npos || between_letters) cp1252 = false;
  }
  return cp1252 ? LikelyEncoding::kCp1252 : LikelyEncoding::kEither;
}

// kCp437 wins over everything and kCp1252 survives only if both agree, so the order in which texts
// are combined does not matter, and kCp1252 is the neutral value to start from.
LikelyEncoding combined(LikelyEncoding a, LikelyEncoding b) {
  if (a == LikelyEncoding::kCp437 || b == LikelyEncoding::kCp437) return LikelyEncoding::kCp437;
  return a == b ? a : LikelyEncoding::kEither;
}

std::string not_utf8_hint(LikelyEncoding likely) {
  switch (likely) {
    case LikelyEncoding::kCp1252: return "it reads as Windows-1252, likely what saved it: --encoding cp1252";
    case LikelyEncoding::kCp437:
      return "nor is it Windows-1252 (a byte it leaves undefined); a DOS program's bytes: --encoding cp437";
    case LikelyEncoding::kEither: break;
  }
  return "it may be Windows-1252 (--encoding cp1252) or a DOS program's code page 437 (--encoding cp437)";
}

std::string describe_character(char32_t code_point) {
  if (!shows_as_itself(code_point)) return code_point_name(code_point);
  return "'" + utf8_of(code_point) + "' (" + code_point_name(code_point) + ")";
}

}  // namespace dg
