#pragma once
// The phone list's bytes, said once for every reader and writer of them.
//
// A record is three fields, number, real name and handle, each written as
// one line ended by CR LF. A field is read by the rules FieldReader keeps
// (store/field_reader.h, the reference): blanks before it skipped; a
// double quote opening it runs to the next double quote; otherwise it runs
// to a comma, a CR or an LF; at most kMaxFieldLength characters. The first
// Ctrl-Z (kEndMark) ends the data wherever it stands.
//
// Most lists are plain, which the bulk scanners rely on: every line ended
// by exactly CR LF, no comma, no line beginning with a blank or a double
// quote, every line short. In plain bytes line n is field n % 3 of record
// n / 3.
#include <string_view>

#include "base/field_lengths.h"

namespace dg {

// Wherever it stands, the data ends there. Never written by the program.
inline constexpr char kEndMark = 0x1A;

// What the writer ends each line with, and the only line end a plain line has.
inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr char kCarriageReturn = '\r';
inline constexpr char kLineFeed = '\n';

// An unquoted field ends at the first of these, which is consumed.
inline constexpr char kFieldSeparator = ',';
inline constexpr bool ends_unquoted_field(char c) {
  return c == kFieldSeparator || c == kCarriageReturn || c == kLineFeed;
}

// A field that begins (after its skipped blanks) with a double quote runs
// to the next one; blanks before a field are skipped.
inline constexpr char kQuote = '"';
inline constexpr char kSkippedBlank = ' ';
// After a closing quote, blanks and tabs are skipped before the separator.
inline constexpr bool skipped_after_quote(char c) { return c == ' ' || c == '\t'; }
// A plain line's first byte is neither.
inline constexpr bool may_begin_plain_line(char c) { return c != kSkippedBlank && c != kQuote; }

// A line end: a CR takes every LF after it; an LF takes one CR or LF after
// it, then every further LF.

// Bytes a field can never hold once stored: the rules end an unquoted
// field at a line end (and a text is quoted only for a comma or its first
// byte), and the data at the end mark.
inline constexpr bool unstorable_in_field(char c) {
  return c == kCarriageReturn || c == kLineFeed || c == kEndMark;
}

// Whether a text must be written quoted to be read back as it is: it holds
// a comma, or begins with a blank or a double quote.
inline constexpr bool needs_quotes(std::string_view text) {
  if (text.empty()) return false;
  return !may_begin_plain_line(text.front()) || text.find(kFieldSeparator) != std::string_view::npos;
}

}  // namespace dg
