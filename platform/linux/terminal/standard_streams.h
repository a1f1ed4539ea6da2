#pragma once
// What the command line's standard output and standard error are: text
// from the list goes to a terminal only through the screen's glyph table.

namespace dg {

bool standard_output_is_terminal();
bool standard_error_is_terminal();

}  // namespace dg
