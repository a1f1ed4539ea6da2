/*
 * Draws a match as a heading with labelled lines below it, and for searches asks whether to go on.
 * The last row drawn is passed back from the drawing to the clearing, so matches of different
 * heights are blanked exactly.
 */
#include "commands/match_display.h"

#include "console/keyboard.h"

namespace dg {

namespace {

constexpr std::string_view kEmptyPromptBand = "1404 ";
constexpr std::string_view kContinueOrQuit = "1404[C]ontinue search   [Q]uit search";
constexpr int kSearchMatchRow = 10;

void show_value_line(Console& console, int row, std::string_view label, std::string_view value) {
  console.move_cursor(row, 1);
  console.write_tagged(label);
  // The colour is set after the label, whose own tag would otherwise decide it. The value goes out
  // as plain text, so digits at its start are not taken for a colour tag.
  console.set_colour(14, 0);
  console.write_text(value);
  console.new_line();
}

}  // namespace

void clear_rows(Console& console, int first, int last) {
  for (int row = first; row <= last; ++row) console.clear_row(row);
}

int show_match(Console& console, int row, std::string_view heading, std::initializer_list<MatchLine> lines) {
  console.move_cursor(row, 1);
  console.write_tagged(heading);
  write_centred_at(console, kPromptRow, kEmptyPromptBand);
  // The row moves on before each line: a heading on row 10 with two lines fills rows 11 and 12,
  // and 12 is returned.
  for (const MatchLine& line : lines) show_value_line(console, ++row, line.label, line.value);
  return row;
}

bool operator_continues_after_match(Console& console, std::string_view heading,
                                    std::initializer_list<MatchLine> lines) {
  const int last_row = show_match(console, kSearchMatchRow, heading, lines);
  write_centred_at(console, kPromptRow, kContinueOrQuit);
  if (read_choice(console, "QC") == 'Q') return false;
  clear_rows(console, kSearchMatchRow, last_row);
  return true;
}

}  // namespace dg
