#include "commands/match_display.h"

namespace dg {

namespace {
constexpr std::string_view kEmptyPromptBand = "1404 ";
}  // namespace

void write_centred_at(Console& console, int row, std::string_view tagged_text) {
  console.move_cursor(row, 1);
  console.write_centred(tagged_text);
}

void show_value_line(Console& console, int row, std::string_view label, std::string_view value) {
  console.move_cursor(row, 1);
  console.write_tagged(label);
  console.set_colour(14, 0);
  console.write_text(value);
  console.new_line();
}

void show_match_heading(Console& console, int row, std::string_view heading) {
  console.move_cursor(row, 1);
  console.write_tagged(heading);
  write_centred_at(console, kPromptRow, kEmptyPromptBand);
}

void clear_rows(Console& console, int first, int last) {
  for (int row = first; row <= last; ++row) console.clear_row(row);
}

}  // namespace dg
