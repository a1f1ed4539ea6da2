#pragma once
// Text from outside the list as a message on standard error shows it: an
// argument quoted back, a file name, a column's name from a CSV header, a
// drop file's path. None of it may drive the terminal the message reaches
// (an ESC sequence that retitles the window or clears the screen, a CR
// that hides what went before, a C1 byte, which some terminals take for
// ESC and a letter: 0x9B for ESC [). Printable ASCII, line feeds, tabs and
// UTF-8 characters that are not controls stay as they are; every other
// byte is shown as the form has it:
//   kTerminalGlyphs  its screen glyph, as a byte of the list is shown
//                    (ESC U+2190, CR U+266A, 0x9B U+00A2);
//   kTerminalAscii   '?';
//   kUtf8, kBytes    (a pipe or a file) "\x1b": a backslash, an x and two
//                    lower-case hex digits, as C and the change log write a
//                    byte.
#include <string>
#include <string_view>

#include "interchange/text_encoding.h"

namespace dg {

void append_echoed(std::string& out, std::string_view text, OutputForm form);
std::string echoed(std::string_view text, OutputForm form);

// Whether text shows as it is in every form (printable ASCII, line feeds
// and tabs), so that the form need not be known.
bool echoes_as_is(std::string_view text);

// How many bytes at text's end begin a UTF-8 character that the text cuts
// short (0 to 3): held back by a writer that has more text to come.
std::size_t unfinished_character(std::string_view text);

}  // namespace dg
