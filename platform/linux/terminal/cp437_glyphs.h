#pragma once
// How a byte of the screen model is shown on a Linux terminal: the glyph
// table of base/code_page_437.h (printable ASCII as itself, every other
// byte as the code page 437 glyph the PC would draw, or '?' outside a UTF-8
// locale), so that no byte from the phone list can ever reach the terminal
// raw and be taken as part of an escape sequence.
#include "base/code_page_437.h"

namespace dg {

// True when the locale in force (after setlocale) encodes text as UTF-8.
bool locale_is_utf8();

}  // namespace dg
