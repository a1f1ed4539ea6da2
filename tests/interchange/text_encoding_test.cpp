// Text between the list's code page 437 bytes and the UTF-8 outside: the
// table both ways, what is refused on the way in, and what a terminal is
// sent on the way out.
#include "interchange/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dg {
namespace {

// Checks text on its way into the list through entered_to_list and on its way out through shown,
// along with the guess at an unknown encoding and the choice of output form. entered_to_list
// returns a reason when it refuses and nothing when it succeeds; to_list turns that round, giving
// the converted bytes or nullopt for a refusal. Tests that care about the wording of a refusal
// call entered_to_list directly and compare the whole sentence, with "taken" standing in when the
// text was accepted.
std::optional<std::string> to_list(std::string_view text, TextEncoding encoding = TextEncoding::kUtf8) {
  std::string out;
  if (entered_to_list(text, encoding, out)) return std::nullopt;
  return out;
}

TEST(TextEncoding, ConvertsBothWaysByTheScreensTable) {
  struct Case {
    // A std::string and not a char pointer, because one row is a single NUL byte: it is built with
    // an explicit length of 1, where a bare literal would end at the NUL and come out empty.
    std::string list_bytes;
    std::string utf8;
    const char* what;
  } cases[] = {
      {"Ann Lee, 555-010-1234", "Ann Lee, 555-010-1234", "ASCII as itself"},
      {"Zo\x89", "Zo\u00eb", "an accented letter"},
      {"\x80\x81\x82\xa4\xe1", "\u00c7\u00fc\u00e9\u00f1\u00df", "more letters"},
      {"\xc9\xcd\xbb\xb3\xdb\xb0", "\u2554\u2550\u2557\u2502\u2588\u2591", "box drawing and blocks"},
      {"\x01\x02\x1b\x7f", "\u263a\u263b\u2190\u2302", "the control range's pictures"},
      {"\xe0\xe3\xec\xfb", "\u03b1\u03c0\u221e\u221a", "Greek and maths"},
      {std::string("\0", 1), "\u2400", "NUL, as the symbol for null (the blank is 0x20's)"},
      {"\xff", "\u00a0", "0xFF, the no-break space"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(c.list_bytes, OutputForm::kUtf8), c.utf8) << c.what;
    EXPECT_EQ(to_list(c.utf8), c.list_bytes) << c.what;
  }
}

TEST(TextEncoding, EveryByteComesBackFromItsUtf8ButThoseAFieldCannotHold) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string list_byte(1, static_cast<char>(byte));
    const std::string utf8 = shown(list_byte, OutputForm::kUtf8);
    // LF, CR and 0x1A have a picture to show, but that picture is refused on the way back. The
    // other 253 bytes must return unchanged, which also proves that no two of them share a
    // character: the way back could give only one of the pair.
    if (byte == '\n' || byte == '\r' || byte == 0x1A) {
      EXPECT_EQ(to_list(utf8), std::nullopt) << "byte " << byte;
    } else {
      EXPECT_EQ(to_list(utf8), list_byte) << "byte " << byte;
    }
  }
}

// A raw 0x1B is refused in UTF-8 and in code page 437 alike, although the arrow U+2190 is accepted
// and stored as that very byte. Visible characters are quoted beside their number; the combining
// mark and the right-to-left override appear by number only, since one would join the quote mark
// before it and the other would reorder the rest of the message.
TEST(TextEncoding, RefusalsNameTheCharacterNeverQuoteTheText) {
  struct Case {
    std::string text;
    TextEncoding encoding;
    std::string why;
  } cases[] = {
      {"a\x1b[2J", TextEncoding::kUtf8, "holds a control character (U+001B)"},
      {"a\tb", TextEncoding::kUtf8, "holds a control character (U+0009)"},
      {"\x7f", TextEncoding::kUtf8, "holds a control character (U+007F)"},
      {"\u0085", TextEncoding::kUtf8, "holds a control character (U+0085)"},  // C1, as UTF-8
      {"\x1b", TextEncoding::kCp437, "holds a control character (byte 0x1B)"},
      {"\x7f", TextEncoding::kCp437, "holds a control character (byte 0x7F)"},
      {"Dvo\u0159\u00e1k", TextEncoding::kUtf8, "holds '\u0159' (U+0159), which code page 437 does not have"},
      {"\u20ac5", TextEncoding::kUtf8, "holds '\u20ac' (U+20AC), which code page 437 does not have"},
      {"e\u0301", TextEncoding::kUtf8, "holds U+0301, which code page 437 does not have"},    // a combining mark
      {"\u202egnp", TextEncoding::kUtf8, "holds U+202E, which code page 437 does not have"},  // right-to-left
      {"\U0001F600", TextEncoding::kUtf8, "holds '\U0001F600' (U+1F600), which code page 437 does not have"},
      {"\u266a", TextEncoding::kUtf8,
       "holds '\u266a' (U+266A), the code page's picture of a line end, which a field of the list cannot hold"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(entered_to_list(c.text, c.encoding, out).value_or("taken"), c.why) << c.why;
  }
}

TEST(TextEncoding, MalformedUtf8IsRefusedByItsFirstByteWithTheLikelyEncoding) {
  // The expected hints are built with not_utf8_hint, so this test pins which encoding is suggested
  // and leaves the wording of the hint to that function.
  const std::string kCp1252 = "; " + not_utf8_hint(LikelyEncoding::kCp1252);
  const std::string kEither = "; " + not_utf8_hint(LikelyEncoding::kEither);
  struct Case {
    std::string text;
    std::string byte;
    std::string hint;
  } cases[] = {
      {"Zo\xeb", "0xEB", kCp1252},            // Latin-1, cut short
      {"\xc3", "0xC3", kCp1252},              // a lead byte alone
      {"\xc0\x80", "0xC0", kCp1252},          // an overlong NUL
      {"\xe0\x80\xaf", "0xE0", kEither},      // an overlong slash
      {"\xed\xa0\x80", "0xED", kEither},      // a surrogate
      {"\xf5\x80\x80\x80", "0xF5", kCp1252},  // beyond U+10FFFF
      {"a\x80", "0x80", kCp1252},             // a continuation byte alone
      {"\xe2\x94", "0xE2", kCp1252},          // a box character cut short
  };
  for (const Case& c : cases) {
    std::string out;
    // The options are a list for changes, absent here, and a flag that adds the encoding hint. The
    // call after this one leaves the options out and must give the same reason without the hint.
    // Only the first byte of a bad sequence is named: E0 80 AF is reported as 0xE0.
    EXPECT_EQ(entered_to_list(c.text, TextEncoding::kUtf8, out, {nullptr, true}).value_or("taken"),
              "holds a byte (" + c.byte + ") that is not UTF-8 text" + c.hint);
    EXPECT_EQ(entered_to_list(c.text, TextEncoding::kUtf8, out).value_or("taken"),
              "holds a byte (" + c.byte + ") that is not UTF-8 text");
    // The same bytes as code page 437 are letters and lines.
    EXPECT_EQ(entered_to_list(c.text, TextEncoding::kCp437, out), std::nullopt);
    // The same string went through the two refused calls above, so this equality also shows that
    // nothing from them is left in the result.
    EXPECT_EQ(out, c.text);
  }
}

TEST(TextEncoding, TheLikelyEncodingIsNeverOneTheBytesRuleOut) {
  struct Case {
    // Some literals are split because a hex escape takes in every hex digit that follows: in
    // "\x92Brien" the B would be read as part of the number.
    const char* text;
    LikelyEncoding likely;
  } cases[] = {
      {"O\x92"
       "Brien",
       LikelyEncoding::kCp1252},  // the curly apostrophe
      {"\x93"
       "Ace\x94 \x96 Lee",
       LikelyEncoding::kCp1252},                     // quotes and a dash where they stand
      {"Jos\xe9 \x8aime", LikelyEncoding::kCp1252},  // letters
      {"M\x81ller", LikelyEncoding::kCp437},         // 'ü' in code page 437, undefined in Windows-1252
      {"\x90mile", LikelyEncoding::kCp437},          // 'É'
      {"Zo\x89", LikelyEncoding::kEither},           // 'ë' or '‰'
      {"Gr\x94n", LikelyEncoding::kEither},          // 'ö' or a closing quote inside a word
  };
  // Position counts as well as value. 0x94 after "Ace" fits a closing quote and the row is judged
  // Windows-1252, but between two letters in "Gr\x94n" it may equally be a code page 437 letter,
  // so the answer is kEither. 0x81 and 0x90 are undefined in Windows-1252, which leaves only code
  // page 437.
  for (const Case& c : cases) EXPECT_EQ(likely_encoding(c.text), c.likely) << c.text;
  EXPECT_EQ(combined(LikelyEncoding::kCp1252, LikelyEncoding::kCp1252), LikelyEncoding::kCp1252);
  // In a mixed pair kEither prevails over kCp1252 but yields to kCp437, so one text that looks
  // like Windows-1252 does not settle the matter for another that could be either.
  EXPECT_EQ(combined(LikelyEncoding::kCp1252, LikelyEncoding::kEither), LikelyEncoding::kEither);
  EXPECT_EQ(combined(LikelyEncoding::kEither, LikelyEncoding::kCp437), LikelyEncoding::kCp437);
}

// Both encodings place é at 0xE9 and ü at 0xFC, so the name converts to 0x82 and 0x81 from either.
// They part ways between 0x80 and 0x9F, where ISO 8859-1 has control characters and Windows-1252
// has mostly printable ones; the refused rows come from that range.
TEST(TextEncoding, WindowsAndLatin1TextConvertsToTheListsBytes) {
  struct Case {
    std::string text;
    TextEncoding encoding;
    std::optional<std::string> list_bytes;  // none: refused
  } cases[] = {
      {"Jos\xe9 M\xfcller", TextEncoding::kCp1252, "Jos\x82 M\x81ller"},
      {"Jos\xe9 M\xfcller", TextEncoding::kLatin1, "Jos\x82 M\x81ller"},
      {"\x80", TextEncoding::kCp1252, std::nullopt},  // '€': code page 437 lacks it
      {"\x81", TextEncoding::kCp1252, std::nullopt},  // undefined
      {"\x85", TextEncoding::kLatin1, std::nullopt},  // a C1 control in ISO 8859-1
      {"\xa3"
       "5",
       TextEncoding::kLatin1,
       "\x9c"
       "5"},  // '£'
  };
  for (const Case& c : cases) {
    std::string out;
    const std::optional<std::string> why = entered_to_list(c.text, c.encoding, out);
    EXPECT_EQ(why.has_value(), !c.list_bytes.has_value()) << c.text << ": " << why.value_or("");
    // The output is compared only for accepted text; what it holds after a refusal is not checked.
    if (c.list_bytes) {
      EXPECT_EQ(out, *c.list_bytes);
    }
  }
  std::string out;
  // The wording differs with the cause: an undefined byte has no character to name and is given as
  // a byte, while the Latin-1 control is named by its code point.
  EXPECT_EQ(entered_to_list("\x81", TextEncoding::kCp1252, out),
            "holds a byte (0x81) that Windows-1252 leaves undefined");
  EXPECT_EQ(entered_to_list("\x85", TextEncoding::kLatin1, out), "holds a control character (U+0085)");
}

TEST(TextEncoding, TransliterationStoresTheNearestTextAndNamesEachChange) {
  struct Case {
    std::string text;
    std::string list_bytes;
    // One entry for each character replaced, in text order, with its code point and the text
    // stored instead; an empty string means it was dropped. Characters the code page has are not
    // listed: in the "Café" row é becomes 0x82 silently, and only the dash and the ellipsis are
    // reported.
    std::vector<TextChange> changes;
  } cases[] = {
      {"O\u2019Brien", "O'Brien", {{0x2019, "'"}}},
      {"\u201cAce\u201d", "\"Ace\"", {{0x201C, "\""}, {0x201D, "\""}}},
      {"\u0141ukasz", "Lukasz", {{0x0141, "L"}}},
      {"Bj\u00f8rn", "Bjorn", {{0x00F8, "o"}}},
      {"\u0152uvre", "OEuvre", {{0x0152, "OE"}}},
      {"Ace \U0001F600", "Ace ", {{0x1F600, ""}}},                                         // an emoji dropped
      {"\U0001F44D\U0001F3FD", "", {{0x1F44D, ""}, {0x1F3FD, ""}}},                        // its skin tone too
      {"Caf\u00e9 \u2014 ok\u2026", "Caf\x82 - ok...", {{0x2014, "-"}, {0x2026, "..."}}},  // 'é' it has
      {"\u266a", "", {{0x266A, ""}}},  // the picture of a line end, which a field cannot hold
  };
  for (const Case& c : cases) {
    std::string out;
    std::vector<TextChange> changes;
    // Passing a list for the changes is what allows substitution. U+266A, refused in the test of
    // refusals where no list is given, is dropped and reported here.
    EXPECT_EQ(entered_to_list(c.text, TextEncoding::kUtf8, out, {&changes}), std::nullopt) << c.text;
    EXPECT_EQ(out, c.list_bytes) << c.text;
    EXPECT_EQ(changes, c.changes) << c.text;
  }
  // A character with no near text is still refused.
  std::string out;
  std::vector<TextChange> changes;
  EXPECT_EQ(entered_to_list("\u0416", TextEncoding::kUtf8, out, {&changes}),
            "holds '\u0416' (U+0416), which code page 437 does not have");
}

TEST(TextEncoding, ATerminalGetsTheScreensGlyphsWhateverTheEncodingSays) {
  // The second argument decides first. When it is true the encoding has no effect and the third
  // picks glyphs or ASCII; when it is false the encoding picks UTF-8 or raw bytes.
  EXPECT_EQ(output_form(TextEncoding::kUtf8, true, true), OutputForm::kTerminalGlyphs);
  EXPECT_EQ(output_form(TextEncoding::kCp437, true, true), OutputForm::kTerminalGlyphs);
  EXPECT_EQ(output_form(TextEncoding::kCp437, true, false), OutputForm::kTerminalAscii);
  EXPECT_EQ(output_form(TextEncoding::kUtf8, false, false), OutputForm::kUtf8);
  EXPECT_EQ(output_form(TextEncoding::kCp437, false, true), OutputForm::kBytes);

  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  for (OutputForm form : {OutputForm::kTerminalGlyphs, OutputForm::kTerminalAscii}) {
    for (char sent : shown(every_byte, form)) {
      // Plain char may be signed, and then a byte such as 0x82 would be negative and count as
      // below 0x20. The cast keeps the range checks right for the UTF-8 bytes of the glyphs.
      const auto b = static_cast<unsigned char>(sent);
      EXPECT_FALSE(b < 0x20 || b == 0x7F || (form == OutputForm::kTerminalAscii && b >= 0x80)) << int(b);
    }
  }
  EXPECT_EQ(shown("Esc\x1b]52;c;\x07", OutputForm::kTerminalGlyphs), "Esc\u2190]52;c;\u2022");
  EXPECT_EQ(shown("Zo\x89\x1b", OutputForm::kTerminalAscii), "Zo??");
  EXPECT_EQ(shown("Zo\x89\x1b", OutputForm::kBytes), "Zo\x89\x1b");  // a pipe, for exact round trips
}

}  // namespace
}  // namespace dg
