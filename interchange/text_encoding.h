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
#include <vector>

namespace dg {

// How the command line's text outside the list is encoded: UTF-8, the
// list's own bytes as they are (--encoding cp437, for old tools), or, for
// text read in (an import), Windows-1252 or ISO 8859-1, as Windows programs
// and spreadsheets save it.
enum class TextEncoding { kUtf8, kCp437, kCp1252, kLatin1 };

// By the names --encoding takes: "utf8", "cp437", "cp1252", "latin1".
std::optional<TextEncoding> text_encoding_named(std::string_view name);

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

// A character that --transliterate stored as its nearest text (empty:
// dropped).
struct TextChange {
  char32_t from;
  std::string_view to;
  friend bool operator==(const TextChange&, const TextChange&) = default;
};

// How entered text is taken beside its encoding.
struct EntryOptions {
  // Not null: a character code page 437 lacks (or cannot hold in a field) is
  // stored as its nearest text (transliteration.h) where it has one, and
  // the change appended here.
  std::vector<TextChange>* changes = nullptr;
  // A text that is not UTF-8 gets the hint naming the likely encoding
  // (not_utf8_hint), for a caller that reads text in the encodings named.
  bool hint_encoding = false;
};

// Converts entered text to the list's bytes in out. Answers why it cannot
// (to follow "the real name "), or nothing when it can:
// - a control character (U+0000-U+001F, U+007F, U+0080-U+009F as Unicode;
//   the bytes 0x00-0x1F and 0x7F as cp437), which could drive a terminal;
// - as UTF-8: a byte sequence that is not UTF-8; as cp1252: a byte it
//   leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D);
// - but as cp437: a character code page 437 lacks, or the code page's
//   pictures of the line ends and of Ctrl-Z (U+25D9, U+266A, U+2192), whose
//   bytes a list field cannot hold.
std::optional<std::string> entered_to_list(std::string_view text, TextEncoding encoding, std::string& out,
                                           const EntryOptions& options = {});

// Bytes read in encoding as UTF-8, for a file of the source's own rows
// (the rejects file): ASCII, line ends and separators unchanged; from 0x80
// the encoding's character (code page 437's by the interchange table; a
// byte Windows-1252 leaves undefined as the C1 control of that number, as
// ISO 8859-1 reads it). UTF-8 text is returned as it stands, malformed or
// not: it is the source's own.
std::string bytes_as_utf8(std::string_view bytes, TextEncoding encoding);
// The same for bytes that mix UTF-8 with another encoding (a row read
// field by field in two): each well-formed UTF-8 sequence kept, every other
// byte read in others.
std::string mixed_bytes_as_utf8(std::string_view bytes, TextEncoding others);

// Decodes the UTF-8 character at text[at], moving at past it; nothing for
// a malformed sequence (overlong forms and surrogates included), at then
// left where it was.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& at);

// Whether text is well-formed UTF-8.
bool reads_as_utf8(std::string_view text);

// Which encoding saved text that is not UTF-8, as far as its bytes tell:
// Windows-1252 when every byte is one it defines and those from 0x80 read
// as its letters (0xC0 up) or its punctuation where punctuation stands
// ("O’Brien", "“Ace”"); code page 437 when a byte is one Windows-1252 leaves
// undefined (0x81 'ü', 0x90 'É'); either, when the bytes make sense both ways
// ("Zo\x89" is "Zoë" in one and "Zo‰" in the other).
enum class LikelyEncoding { kCp1252, kCp437, kEither };
LikelyEncoding likely_encoding(std::string_view text);
// Of two texts of one file.
LikelyEncoding combined(LikelyEncoding a, LikelyEncoding b);

// The hint for text that is not UTF-8 (to follow "; "), naming what it is
// likely to be, never an encoding its bytes rule out.
std::string not_utf8_hint(LikelyEncoding likely);

// The character for a message: "'ő' (U+0151)", or "U+202E" alone for a
// character that would not show as itself.
std::string describe_character(char32_t code_point);

}  // namespace dg
