#pragma once
// Reading the console model back in tests: whole rows as text, and colours.
#include <string>
#include <string_view>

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

// A band as the centring rule lays it out from column 1: columns 1 to 79.
std::string centred_band(std::string_view body);
// The same as a whole row of 80, column 80 blank.
std::string centred_row(std::string_view body);
// A centred band's body as a trimmed row shows it.
std::string centred(std::string_view body);

}  // namespace dg::testing
