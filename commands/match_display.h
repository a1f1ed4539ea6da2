#pragma once
// Screen pieces shared by the list commands: centred bands at a row, the
// labelled lines that show a record found, and blanking a run of rows.
//
// Failures: none of its own; the console raises error 5 for a row out of
// range and ends the run on a break.
#include <string_view>

#include "console/console.h"

namespace dg {

inline constexpr int kPromptRow = 24;

// Puts the cursor at column 1 of row and writes the band there.
void write_centred_at(Console& console, int row, std::string_view tagged_text);

// At row, column 1: the label, then value as data in yellow on black, then
// a line end.
void show_value_line(Console& console, int row, std::string_view label, std::string_view value);

// The heading of a match at row, column 1, and row 24 left an empty red band.
void show_match_heading(Console& console, int row, std::string_view heading);

// clear_row of first to last, in that order.
void clear_rows(Console& console, int first, int last);

// The labels of the record lines; the values all start in column 12.
inline constexpr std::string_view kNumberLabel = "0700Number   : ";
inline constexpr std::string_view kRealNameLabel = "0700Real Name: ";
inline constexpr std::string_view kHandleLabel = "0700Handle   : ";

}  // namespace dg
