#pragma once
// Screen pieces shared by the list commands: the labelled lines that show a record found, and blanking a run of
// rows.
//
// Failures: none of its own; the console raises error 5 for a row out of
// range and ends the run on a break.
#include <initializer_list>
#include <string_view>

#include "console/centred_band.h"
#include "console/console.h"

namespace dg {

// clear_row of first to last, in that order.
void clear_rows(Console& console, int first, int last);

// The labels of the record lines; the values all start in column 12.
inline constexpr std::string_view kNumberLabel = "0700Number   : ";
inline constexpr std::string_view kRealNameLabel = "0700Real Name: ";
inline constexpr std::string_view kHandleLabel = "0700Handle   : ";

// One line of a match: the label, then the value as data in yellow on black.
struct MatchLine {
  std::string_view label;
  std::string_view value;
};

// The heading of a match at row, column 1, and row 24 left an empty red
// band; then each line at column 1 of the rows below, ended by a line end.
// Returns the last row written.
int show_match(Console& console, int row, std::string_view heading, std::initializer_list<MatchLine> lines);

// A match of a search shown from row 10 (as show_match), then
// "[C]ontinue search   [Q]uit search" asked on row 24. True for C, with the
// match's rows blanked again for the next; false for Q, the match left up.
bool operator_continues_after_match(Console& console, std::string_view heading,
                                    std::initializer_list<MatchLine> lines);

}  // namespace dg
