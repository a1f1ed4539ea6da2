#pragma once
// Reading the console model back in tests: whole rows as text, and colours.
#include <string>

#include "console/console.h"

namespace dg::testing {

// The 80 characters of a row.
std::string row_text(const Console& console, int row);
// The row with trailing blanks removed.
std::string row_trimmed(const Console& console, int row);
// All 25 rows, trailing blanks removed, joined by newlines.
std::string screen_dump(const Console& console);
// "fg/bg" of a cell, with a trailing "*" when it blinks: "14/4", "15/1*".
std::string colour_at(const Console& console, int row, int column);

}  // namespace dg::testing
