// The text written for a field. The reading rules give a line back as it
// stands only when it holds no comma, begins with neither a blank nor a
// double quote, and is shorter than 255 characters; line entry lets every
// other text through as well, so such texts are written in the form that
// reads back, and where none exists, in the nearest one that does:
//
// - A text with a comma, a leading blank or a leading double quote is
//   quoted, "text"; a quoted field runs to the next double quote, so this
//   reads back exactly when the text holds no double quote.
// - Where the text must be quoted and holds double quotes, each becomes a
//   single quote ' (there is no escape for a quote inside quotes); the text
//   keeps its length and everything else of it. When that leaves it needing
//   no quotes (it began with a double quote and holds no comma), it is
//   written bare.
// - A double quote in a text that needs no quoting is written as it stands:
//   an unquoted field reads it back.
// - A field ends as soon as it holds 255 characters, leaving its line end
//   to begin a false field of its own, so a 255-character text is stored as
//   its first 254 characters (and then treated as above).
//
// The 10-character number gets the same treatment. Texts hold the
// printable characters that line entry accepts; a CR, LF or Ctrl-Z in a
// text could not be read back in any form.
#include "store/list/stored_form.h"

#include "base/field_lengths.h"
#include "store/list/list_format.h"

namespace dg {

bool stored_as_typed(std::string_view text) {
  return text.size() < kMaxFieldLength && (!needs_quotes(text) || text.find('"') == std::string_view::npos);
}

std::string read_back_form(std::string_view text) {
  if (text.size() >= kMaxFieldLength) text = text.substr(0, kMaxFieldLength - 1);
  std::string nearest(text);
  if (!needs_quotes(text)) return nearest;
  // Quoted, or written bare after the quotes became single ones: either
  // way the reader gives back the text with single quotes.
  for (char& c : nearest) {
    if (c == '"') c = '\'';
  }
  return nearest;
}

std::string stored_form(std::string_view text) {
  if (text.size() >= kMaxFieldLength) text = text.substr(0, kMaxFieldLength - 1);
  if (!needs_quotes(text)) return std::string(text);
  std::string nearest(text);
  for (char& c : nearest) {
    if (c == '"') c = '\'';
  }
  // A text that needed quotes only for its leading quote needs none now;
  // written bare, it is stored the same way again when it is read back and
  // stored anew (an export and import give the same bytes).
  if (!needs_quotes(nearest)) return nearest;
  return '"' + nearest + '"';
}

}  // namespace dg
