#include "interchange/transliteration.h"

#include <algorithm>
#include <array>

namespace dg {

namespace {

// U+00C0-U+017F by their base letters, 16 to a row; '*' marks the few
// written with two letters (kTwoLetters) and the ones code page 437 has
// (never asked for).
constexpr std::string_view kLatinLetters =
    "AAAAAA*CEEEEIIII"   // U+00C0
    "DNOOOOOxOUUUUY**"   // U+00D0
    "aaaaaa*ceeeeiiii"   // U+00E0
    "dnooooo*ouuuuy*y"   // U+00F0
    "AaAaAaCcCcCcCcDd"   // U+0100
    "DdEeEeEeEeEeGgGg"   // U+0110
    "GgGgHhHhIiIiIiIi"   // U+0120
    "Ii**JjKkkLlLlLlL"   // U+0130
    "lLlNnNnNn*NnOoOo"   // U+0140
    "Oo**RrRrRrSsSsSs"   // U+0150
    "SsTtTtTtUuUuUuUu"   // U+0160
    "UuUuWwYyYZzZzZzs";  // U+0170
constexpr char32_t kLatinFirst = 0xC0;

struct Near {
  char32_t code_point;
  std::string_view text;
};

// Sorted by code point.
constexpr Near kNearTexts[] = {
    {0x00A6, "|"},   {0x00A8, "\""},  {0x00A9, "(C)"}, {0x00AD, ""},    {0x00AE, "(R)"}, {0x00AF, "-"},
    {0x00B3, "3"},   {0x00B4, "'"},   {0x00B8, ","},   {0x00B9, "1"},   {0x00BE, "3/4"}, {0x00C6, "AE"},
    {0x00DE, "Th"},  {0x00DF, "ss"},  {0x00E6, "ae"},  {0x00FE, "th"},  {0x0132, "IJ"},  {0x0133, "ij"},
    {0x0149, "'n"},  {0x0152, "OE"},  {0x0153, "oe"},  {0x01C4, "DZ"},  {0x01C5, "Dz"},  {0x01C6, "dz"},
    {0x0218, "S"},   {0x0219, "s"},   {0x021A, "T"},   {0x021B, "t"},   {0x02BC, "'"},   {0x02C6, "^"},
    {0x02DC, "~"},   {0x1E9E, "SS"},  {0x2002, " "},   {0x2003, " "},   {0x2004, " "},   {0x2005, " "},
    {0x2006, " "},   {0x2007, " "},   {0x2008, " "},   {0x2009, " "},   {0x200A, " "},   {0x2010, "-"},
    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},   {0x2018, "'"},
    {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},   {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},
    {0x201F, "\""},  {0x2020, "+"},   {0x2021, "+"},   {0x2026, "..."}, {0x202F, " "},   {0x2030, "%"},
    {0x2032, "'"},   {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},   {0x2044, "/"},   {0x205F, " "},
    {0x20AC, "EUR"}, {0x2116, "No."}, {0x2122, "TM"},  {0x2212, "-"},   {0x2215, "/"},   {0x3000, " "},
};

static_assert(std::is_sorted(std::begin(kNearTexts), std::end(kNearTexts),
                             [](const Near& a, const Near& b) { return a.code_point < b.code_point; }));

// Ranges whose characters carry no letter: combining marks, invisible
// formats, variation selectors, and the pictures (emoji, dingbats,
// symbols) code page 437 lacks.
struct Range {
  char32_t first;
  char32_t last;
};
constexpr Range kDropped[] = {
    {0x0300, 0x036F},    // combining accents
    {0x200B, 0x200F},    // zero-width spaces, joiners, direction marks
    {0x202A, 0x202E},    // direction embeddings
    {0x2060, 0x206F},    // word joiner, invisible operators
    {0x20D0, 0x20FF},    // combining marks for symbols (the keycap)
    {0x2190, 0x21FF},    // arrows
    {0x2300, 0x23FF},    // technical pictures (watch, hourglass)
    {0x2460, 0x24FF},    // enclosed numbers and letters
    {0x25A0, 0x27BF},    // shapes, miscellaneous symbols, dingbats
    {0x2900, 0x297F},    // arrows
    {0x2B00, 0x2BFF},    // arrows and stars
    {0x3030, 0x3030},    // wavy dash
    {0x303D, 0x303D},    // part alternation mark
    {0x3297, 0x3299},    // circled ideographs of the emoji
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFEFF, 0xFEFF},    // the byte order mark as a character
    {0x1F000, 0x1FAFF},  // emoji and their modifiers
    {0xE0000, 0xE007F},  // tags (flags)
    {0xE0100, 0xE01EF},  // variation selectors
};

}  // namespace

std::optional<std::string_view> nearest_cp437_text(char32_t code_point) {
  const Near* near = std::lower_bound(std::begin(kNearTexts), std::end(kNearTexts), code_point,
                                      [](const Near& entry, char32_t c) { return entry.code_point < c; });
  if (near != std::end(kNearTexts) && near->code_point == code_point) return near->text;
  if (code_point >= kLatinFirst && code_point < kLatinFirst + kLatinLetters.size()) {
    const std::string_view letter = kLatinLetters.substr(code_point - kLatinFirst, 1);
    if (letter != "*") return letter;
  }
  for (const Range& range : kDropped) {
    if (code_point >= range.first && code_point <= range.last) return std::string_view();
  }
  return std::nullopt;
}

}  // namespace dg
