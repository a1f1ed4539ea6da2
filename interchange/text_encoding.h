#pragma once
// The list keeps code page 437 bytes; the command line's world outside is
// UTF-8. Text entered (operands, CSV fields) is converted to the list's
// bytes, text from the list is converted for the stream it goes to. The
// table is the screen's (base/code_page_437.h), so a name reads the same
// on the full screen and on the command line, and each of the 256 bytes has
// its own character: a UTF-8 export imports back to the same bytes.
#include <optional>
#include <string>
#include <string_view>

namespace dg {

// How the command line's text outside the list is encoded: UTF-8, or the
// list's own bytes as they are (--encoding cp437, for old tools).
enum class TextEncoding { kUtf8, kCp437 };

// How text from the list is written to one output stream.
enum class OutputForm {
  kUtf8,            // a pipe or file, UTF-8
  kBytes,           // a pipe or file, the bytes as they are
  kTerminalGlyphs,  // a UTF-8 terminal: the screen's glyphs, never a control byte
  kTerminalAscii,   // any other terminal: printable ASCII, '?' for the rest
};

// A terminal always gets the screen's glyphs, whatever the encoding says, so
// that no text from the list can drive it; a pipe or file gets the encoding.
OutputForm output_form(TextEncoding encoding, bool is_terminal, bool locale_utf8);

// Appends list_text (the list's bytes) to out in form.
void append_shown(std::string& out, std::string_view list_text, OutputForm form);
std::string shown(std::string_view list_text, OutputForm form);

// Converts entered text to the list's bytes in out. Answers why it cannot
// (to follow "the real name "), or nothing when it can:
// - a control character (U+0000-U+001F, U+007F, U+0080-U+009F as UTF-8; the
//   bytes 0x00-0x1F and 0x7F as cp437), which could drive a terminal;
// - as UTF-8: a byte sequence that is not UTF-8, a character code page 437
//   lacks, or the code page's pictures of the line ends and of Ctrl-Z
//   (U+25D9, U+266A, U+2192), whose bytes a list field cannot hold.
std::optional<std::string> entered_to_list(std::string_view text, TextEncoding encoding, std::string& out);

// The character for a message: "'ő' (U+0151)", or "U+202E" alone for a
// character that would not show as itself.
std::string describe_character(char32_t code_point);

}  // namespace dg
