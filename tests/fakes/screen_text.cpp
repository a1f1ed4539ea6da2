/*
 * Turns console cells into text that tests can compare, and builds the text a centred row should
 * show. Rows and columns count from 1.
 */
#include "tests/fakes/screen_text.h"

namespace dg::testing {

std::string row_text(const Console& console, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) {
    text.push_back(static_cast<char>(console.cell(row, column).ch));
  }
  return text;
}

std::string row_trimmed(const Console& console, int row) {
  std::string text = row_text(console, row);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string screen_dump(const Console& console) {
  std::string dump;
  for (int row = 1; row <= kScreenRows; ++row) {
    dump += row_trimmed(console, row);
    if (row < kScreenRows) dump += '\n';
  }
  return dump;
}

std::string colour_at(const Console& console, int row, int column) {
  const Cell& cell = console.cell(row, column);
  std::string text = std::to_string(cell.foreground) + "/" + std::to_string(cell.background);
  if (cell.blink) text += "*";
  return text;
}

std::string centred_band(std::string_view body) {
  // A body of 3 gets 38 blanks and starts in column 39. The subtraction is unsigned, so a body may
  // have at most 79 characters.
  std::string band(39 - body.size() / 2, ' ');
  band += body;
  band.resize(79, ' ');
  return band;
}

std::string centred_row(std::string_view body) { return centred_band(body) + ' '; }

std::string centred(std::string_view body) { return std::string(39 - body.size() / 2, ' ') + std::string(body); }

}  // namespace dg::testing
