#pragma once
// A centred band written at a given row, the way every screen places its
// titles, messages and prompts.
//
// Failures: as move_cursor and write_centred (error 5 for a row out of
// range or a bad tag; a break ends the run).
#include <string_view>

#include "console/console.h"

namespace dg {

// Row 24 holds every question, hint and pause prompt, one band at a time.
inline constexpr int kPromptRow = 24;

// Puts the cursor at column 1 of row and writes the band there.
void write_centred_at(Console& console, int row, std::string_view tagged_text);

}  // namespace dg
