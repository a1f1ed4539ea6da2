#include "platform/linux/terminal/ansi_painter.h"

#include <array>
#include <string_view>

#include "base/code_page_437.h"
#include "platform/linux/terminal/terminal_colours.h"

namespace dg {

namespace {

constexpr std::string_view kClear = "\x1b[2J";
constexpr std::string_view kEraseToEndOfLine = "\x1b[K";
// A blank run to the row's end is erased in one sequence when at least
// this many of its cells differ.
constexpr int kFewestCellsErased = 4;
// Unchanged cells up to this many are sent again rather than jumped over,
// when that costs fewer bytes than a cursor move.
constexpr int kLongestGapResent = 6;

bool is_bold(int foreground) { return foreground >= 8; }

std::string_view cp437_byte_of_glyph(std::uint8_t ch, char& byte) {
  // Control bytes and 0x7F would act on the caller's terminal instead of
  // showing their pictures: they go as '?', 0x00 as the blank it shows.
  if (ch == 0x00) {
    byte = ' ';
  } else if (ch < 0x20 || ch == 0x7F) {
    byte = '?';
  } else {
    byte = static_cast<char>(ch);
  }
  return {&byte, 1};
}

}  // namespace

AnsiPainter::AnsiPainter(DoorCharset charset, int rows) : charset_(charset), rows_(rows) {}

AnsiPainter::Pen AnsiPainter::pen_of(const Cell& cell) {
  return Pen{cell.foreground, cell.background, cell.blink};
}

void AnsiPainter::forget() { started_ = false; }

std::string AnsiPainter::farewell() const {
  // As at the console: the screen stays in view, and the line below its
  // first 24 rows is where what comes next begins (on 24 rows the screen
  // moves up one for it).
  std::string out = "\x1b[0m";
  out += rows_ > kScreenRows - 1 ? "\x1b[25H\x1b[K" : "\x1b[24H\r\n";
  return out;
}

std::string AnsiPainter::paint(const CellGrid& cells, int cursor_row, int cursor_column) {
  std::string out;
  if (!started_ || clearing_costs_less(cells)) clear_screen(out, cells);
  for (int row = 1; row <= rows_; ++row) paint_row(out, cells, row);
  const int row = cursor_row > rows_ ? rows_ : cursor_row;
  if (row != cursor_row_ || cursor_column != cursor_column_) move_to(out, row, cursor_column);
  return out;
}

bool AnsiPainter::is_blank(const Cell& cell) { return cell.ch == ' ' && !cell.blink; }

bool AnsiPainter::clearing_costs_less(const CellGrid& cells) const {
  int differing = 0;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!(sent_[row - 1][column - 1] == cells[row - 1][column - 1])) ++differing;
    }
  }
  return differing > rows_ * kScreenColumns / 2;
}

void AnsiPainter::clear_screen(std::string& out, const CellGrid& cells) {
  // The screen is cleared in the colours most of its blanks have, so that
  // only the other cells need sending.
  constexpr std::size_t kBackgrounds = 8;
  std::array<int, 16 * kBackgrounds> blanks_by_pen{};
  for (int row = 1; row <= rows_; ++row) {
    for (const Cell& cell : cells[row - 1]) {
      if (is_blank(cell)) ++blanks_by_pen[std::size_t{cell.foreground} * kBackgrounds + cell.background];
    }
  }
  std::size_t most = std::size_t{7} * kBackgrounds;  // light grey on black when there are no blanks
  for (std::size_t i = 0; i < blanks_by_pen.size(); ++i) {
    if (blanks_by_pen[i] > blanks_by_pen[most]) most = i;
  }
  const Pen blank_pen{static_cast<int>(most / kBackgrounds), static_cast<int>(most % kBackgrounds), false};
  // What the caller's terminal was left in is unknown: the first colours
  // are set from a reset.
  change_pen(out, blank_pen, !started_);
  started_ = true;
  out += kClear;
  for (CellRow& row : sent_)
    row.fill(Cell{' ', static_cast<std::uint8_t>(blank_pen.foreground), false,
                  static_cast<std::uint8_t>(blank_pen.background)});
  cursor_row_ = cursor_column_ = 0;
}

int AnsiPainter::blank_tail_start(const CellRow& wanted) {
  const Cell& last = wanted[kScreenColumns - 1];
  if (!is_blank(last)) return kScreenColumns + 1;
  int start = kScreenColumns;
  while (start > 1 && wanted[start - 2] == last) --start;
  return start;
}

void AnsiPainter::paint_row(std::string& out, const CellGrid& cells, int row) {
  const CellRow& wanted = cells[row - 1];
  CellRow& shown = sent_[row - 1];
  // A run of blanks to the row's end goes as one erase when enough of it
  // differs; the erase takes the bottom right cell without scrolling.
  const int tail = blank_tail_start(wanted);
  int tail_differing = 0;
  for (int column = tail; column <= kScreenColumns; ++column) {
    if (!(shown[column - 1] == wanted[column - 1])) ++tail_differing;
  }
  const bool erase_tail = tail_differing >= kFewestCellsErased;
  const int last_column = erase_tail ? tail - 1 : row == rows_ ? kScreenColumns - 1 : kScreenColumns;
  for (int column = 1; column <= last_column; ++column) {
    const Cell& cell = wanted[column - 1];
    if (shown[column - 1] == cell) continue;
    go_to(out, cells, row, column);
    change_pen(out, pen_of(cell));
    put_glyph(out, cell.ch);
    shown[column - 1] = cell;
    ++cursor_column_;
    // Past column 80 terminals differ on where the cursor stands.
    if (cursor_column_ > kScreenColumns) cursor_row_ = cursor_column_ = 0;
  }
  if (!erase_tail) return;
  go_to(out, cells, row, tail);
  change_pen(out, pen_of(wanted[tail - 1]));
  out += kEraseToEndOfLine;
  for (int column = tail; column <= kScreenColumns; ++column) shown[column - 1] = wanted[column - 1];
}

void AnsiPainter::go_to(std::string& out, const CellGrid& cells, int row, int column) {
  if (cursor_row_ == row && cursor_column_ == column) return;
  if (gap_costs_less_than_a_move(cells, row, cursor_column_, column)) {
    const CellRow& wanted = cells[row - 1];
    while (cursor_column_ < column) put_glyph(out, wanted[cursor_column_++ - 1].ch);
  } else {
    move_to(out, row, column);
  }
}

bool AnsiPainter::gap_costs_less_than_a_move(const CellGrid& cells, int row, int from, int to) const {
  if (cursor_row_ != row || from == 0 || from > to || to - from > kLongestGapResent) return false;
  std::size_t resent = 0;
  for (int at = from; at < to; ++at) {
    const Cell& cell = cells[row - 1][at - 1];
    if (!(pen_of(cell) == pen_)) return false;
    resent += charset_ == DoorCharset::kUtf8 ? displayed_text(cell.ch, true).size() : 1;
  }
  const std::size_t move = 4 + std::to_string(row).size() + std::to_string(to).size();
  return resent < move;
}

void AnsiPainter::move_to(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row != 1 || column != 1) out += std::to_string(row);
  if (column != 1) {
    out += ';';
    out += std::to_string(column);
  }
  out += 'H';
  cursor_row_ = row;
  cursor_column_ = column;
}

void AnsiPainter::change_pen(std::string& out, const Pen& pen, bool from_unknown) {
  if (pen == pen_ && !from_unknown) return;
  // Bold and blink go off only with a reset. The foreground and the
  // background are named every time, so that no cell relies on the colours
  // a caller's terminal takes by default.
  const bool reset =
      from_unknown || (is_bold(pen_.foreground) && !is_bold(pen.foreground)) || (pen_.blink && !pen.blink);
  out += "\x1b[";
  if (reset) out += "0;";
  if (is_bold(pen.foreground) && (reset || !is_bold(pen_.foreground))) out += "1;";
  if (pen.blink && (reset || !pen_.blink)) out += "5;";
  out += std::to_string(30 + ansi_base_colour(pen.foreground));
  out += ';';
  out += std::to_string(40 + ansi_base_colour(pen.background));
  out += 'm';
  pen_ = pen;
}

void AnsiPainter::put_glyph(std::string& out, std::uint8_t ch) {
  if (charset_ == DoorCharset::kUtf8) {
    out += displayed_text(ch, true);
    return;
  }
  char byte = 0;
  out += cp437_byte_of_glyph(ch, byte);
}

}  // namespace dg
