#include "platform/linux/terminal/cp437_glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace dg {
namespace {

TEST(Cp437Glyphs, PrintableAsciiShowsAsItselfInEveryLocale) {
  for (int byte = 0x20; byte <= 0x7E; ++byte) {
    const std::string expected(1, static_cast<char>(byte));
    EXPECT_EQ(displayed_text(static_cast<std::uint8_t>(byte), true), expected);
    EXPECT_EQ(displayed_text(static_cast<std::uint8_t>(byte), false), expected);
  }
  EXPECT_EQ(displayed_text(0x41, true), "A");
}

TEST(Cp437Glyphs, NoByteEverReachesTheTerminalAsAControlByte) {
  // An escape byte in the phone list must not start an escape sequence.
  for (bool utf8 : {true, false}) {
    for (int byte = 0; byte < 256; ++byte) {
      for (char sent : displayed_text(static_cast<std::uint8_t>(byte), utf8)) {
        const auto b = static_cast<unsigned char>(sent);
        EXPECT_FALSE(b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0 && !utf8))
            << "byte " << byte << (utf8 ? " (UTF-8)" : " (other locale)") << " sends " << int(b);
      }
    }
  }
  // Nor as a C1 control character once the UTF-8 is decoded.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t shown = displayed_code_point(static_cast<std::uint8_t>(byte), true);
    EXPECT_FALSE(shown < 0x20 || (shown >= 0x7F && shown < 0xA0)) << "byte " << byte;
  }
  EXPECT_EQ(displayed_text(0x1B, true), "\u2190");  // the left arrow picture
}

TEST(Cp437Glyphs, OtherBytesShowThePcGlyphInUtf8) {
  struct GlyphCase {
    std::uint8_t byte;
    const char* glyph;
  };
  const GlyphCase cases[] = {
      {0x00, " "},       // NUL as a blank
      {0x01, "\u263A"},  // smiling face
      {0x0D, "\u266A"},  // CR as the note
      {0x7F, "\u2302"},  // the house
      {0x80, "\u00C7"},  // C cedilla, first of the accented letters
      {0xB3, "\u2502"},  // the vertical line
      {0xC9, "\u2554"},  // double corner
      {0xDB, "\u2588"},  // full block
      {0xE1, "\u00DF"},  // sharp s
      {0xFE, "\u25A0"},  // small square
      {0xFF, "\u00A0"},  // no-break space
  };
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(displayed_text(c.byte, true), c.glyph) << "byte " << int(c.byte);
    EXPECT_EQ(cp437_glyph_utf8(c.byte), c.glyph) << "byte " << int(c.byte);
  }
}

TEST(Cp437Glyphs, OtherBytesShowAsQuestionMarkOutsideUtf8) {
  for (std::uint8_t byte : {0x00, 0x01, 0x1B, 0x7F, 0x80, 0x9B, 0xB3, 0xDB, 0xFF}) {
    EXPECT_EQ(displayed_text(byte, false), "?") << "byte " << int(byte);
    EXPECT_EQ(displayed_code_point(byte, false), U'?') << "byte " << int(byte);
  }
}

TEST(Cp437Glyphs, CodePointsAgreeWithTheUtf8Text) {
  EXPECT_EQ(displayed_code_point(0xDB, true), U'\u2588');
  EXPECT_EQ(displayed_code_point(0x1B, true), U'\u2190');
  EXPECT_EQ(displayed_code_point('A', false), U'A');
  EXPECT_EQ(cp437_code_point(0xB3), U'\u2502');
}

}  // namespace
}  // namespace dg
