#pragma once
// Names for parameterised cases, so that a test reads after what it holds
// (".../Dot_Quit", ".../LoneEsc") and never as a bare index or the bytes of
// its parameter. GoogleTest takes letters, digits and '_' only.
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/ascii_case.h"

namespace dg::testing {

// A character that is not a letter or digit, in words ("Dot", "Enter",
// "Byte1B").
inline std::string character_name(char c) {
  switch (c) {
    case ' ': return "Blank";
    case '.': return "Dot";
    case '-': return "Hyphen";
    case '?': return "QuestionMark";
    case '(': return "OpenParen";
    case ')': return "CloseParen";
    case '[': return "Bracket";
    case ';': return "Semicolon";
    case '~': return "Tilde";
    case '^': return "Caret";
    case '*': return "Star";
    case '!': return "Exclamation";
    case '\r': return "Enter";
    default: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "Byte%02X", static_cast<unsigned char>(c));
      return hex;
    }
  }
}

// A description in words, CamelCased: "lone Esc" -> "LoneEsc", "Alt-Q (top
// row)" -> "AltQTopRow". Blanks, hyphens, parentheses, commas, colons and
// quotes only part words; other signs are spelled ("ESC [ A" -> "ESCBracketA").
inline std::string name_from_words(std::string_view words) {
  std::string name;
  bool word_start = true;
  for (const char c : words) {
    if (c == '_') {
      name += c;
      word_start = false;
    } else if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      name += word_start ? ascii_upper(c) : c;
      word_start = false;
    } else if (std::string_view(" -(),:'\"").find(c) != std::string_view::npos) {
      word_start = true;
    } else {
      name += character_name(c);
      word_start = true;
    }
  }
  return name.empty() ? "Nothing" : name;
}

// Text as typed, every character accounted for and letter case kept:
// ".q" -> "Dot_q", " .q" -> "Blank_Dot_q", "555-0\r" -> "555_Hyphen_0_Enter",
// "" -> "Nothing".
inline std::string name_from_typed(std::string_view typed) {
  std::string name;
  bool in_word = false;  // the last part was letters or digits
  for (const char c : typed) {
    const bool alphanumeric = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (!name.empty() && !(alphanumeric && in_word)) name += '_';
    name += alphanumeric ? std::string(1, c) : character_name(c);
    in_word = alphanumeric;
  }
  return name.empty() ? "Nothing" : name;
}

}  // namespace dg::testing
