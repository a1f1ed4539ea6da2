#pragma once
// The console model as ANSI-BBS output, for a door's caller: absolute
// cursor moves (ESC[row;colH), SGR colours (the eight base colours, bold
// for DOS 8-15, blink, the eight backgrounds; the foreground and the
// background both named at every change), and each glyph as its code
// page 437 byte or as UTF-8. No terminfo: BBS terminals speak this one
// dialect whatever TERM says.
//
// The painter remembers what it has sent and sends only the cells that
// differ, so a paint that changes nothing sends nothing; a run of blanks to
// a row's end goes as one erase (ESC[K), and a screen mostly changed as a
// clear (ESC[2J) in the colours of most of its blanks. It never writes
// the bottom right cell of the rows it shows: a BBS terminal scrolls the
// whole screen when that cell is written. Pure: it makes bytes and does
// no output of its own.
#include <string>

#include "platform/cells.h"

namespace dg {

enum class DoorCharset { kCp437, kUtf8 };

class AnsiPainter {
 public:
  // rows: how many rows of the model the caller's screen shows (24 or 25).
  AnsiPainter(DoorCharset charset, int rows);

  // The bytes that bring the caller's screen from what was last sent to
  // cells with the cursor at (cursor_row, cursor_column), 1-based; empty
  // when nothing differs. The first paint, and the first after forget(),
  // resets the colours and clears the screen first.
  std::string paint(const CellGrid& cells, int cursor_row, int cursor_column);

  // What the caller's screen shows is unknown again (a child program has
  // written to it): the next paint clears it and sends every cell.
  void forget();

  // The bytes that end the session: the colours reset, so that what the
  // BBS writes next is in its own, and the cursor at the start of the line
  // below row 24, the screen staying in view above it.
  std::string farewell() const;

 private:
  struct Pen {
    int foreground = 7;  // DOS 0-15
    int background = 0;  // 0-7
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  static Pen pen_of(const Cell& cell);
  void move_to(std::string& out, int row, int column);
  void change_pen(std::string& out, const Pen& pen, bool from_unknown = false);
  void put_glyph(std::string& out, std::uint8_t ch);
  static bool is_blank(const Cell& cell);
  static int blank_tail_start(const CellRow& wanted);
  bool clearing_costs_less(const CellGrid& cells) const;
  void clear_screen(std::string& out, const CellGrid& cells);
  void paint_row(std::string& out, const CellGrid& cells, int row);
  void go_to(std::string& out, const CellGrid& cells, int row, int column);
  bool gap_costs_less_than_a_move(const CellGrid& cells, int row, int from, int to) const;

  DoorCharset charset_;
  int rows_;
  bool started_ = false;
  CellGrid sent_{};
  Pen pen_{};
  // Where the caller's cursor is, 1-based; 0 when unknown (after column 80
  // terminals differ on where it stands).
  int cursor_row_ = 0;
  int cursor_column_ = 0;
};

}  // namespace dg
