/*
 * Checks the bytes AnsiPainter sends, both against exact strings and by playing them into a strict
 * terminal emulator. The random test edits a model grid, hands it to paint, feeds the bytes to
 * StrictAnsiTerminal and compares cells and cursor. Painter and terminal both live through a whole
 * run of steps, because a paint sends what changed since the one before. Model cells are indexed
 * from 0, while cursor rows and columns count from 1.
 */
#include "platform/linux/terminal/ansi_painter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace dg {
namespace {

// Indexed by PC colour, giving the ANSI one. The two orders have the red and blue bits swapped, so
// PC 1 (blue) is ANSI 4 and PC 3 (cyan) is ANSI 6, while 0, 2, 5 and 7 stay as they are.
constexpr int kAnsiForDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int dos_of_ansi(int ansi) {
  for (int dos = 0; dos < 8; ++dos) {
    if (kAnsiForDos[dos] == ansi) return dos;
  }
  return -1;
}

// A BBS terminal of the painter's dialect, strict: it fails the test on a
// sequence outside the dialect, a glyph written where the cursor is not
// known, and any glyph in the bottom right cell.
class StrictAnsiTerminal {
 public:
  explicit StrictAnsiTerminal(int rows) : rows_(rows) {
    for (CellRow& row : cells_) row.fill(Cell{'#', 2, true, 5});  // what the BBS left
  }

  void take(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<std::uint8_t>(bytes[i]);
      if (byte == 0x1B) {
        // sequence returns the index of its final byte, and the loop's ++i then steps past it. A
        // sequence has to lie whole within one call, while pen, cursor and cells carry over to the
        // next.
        i = sequence(bytes, i);
      } else {
        glyph(byte);
      }
    }
  }
  const CellGrid& cells() const { return cells_; }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  std::size_t sequence(const std::string& bytes, std::size_t at) {
    EXPECT_LT(at + 1, bytes.size());
    EXPECT_EQ(bytes[at + 1], '[');
    std::size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';'))
      ++end;
    const std::string parameters = bytes.substr(at + 2, end - at - 2);
    std::vector<int> numbers;
    std::size_t from = 0;
    // The test is <= and not <, so that a parameter left out still counts: ESC[m gives {-1}, "8"
    // gives {8} and "8;" gives {8, -1}. The -1 lets each command put in its own default.
    while (from <= parameters.size()) {
      const std::size_t semicolon = std::min(parameters.find(';', from), parameters.size());
      const std::string number = parameters.substr(from, semicolon - from);
      numbers.push_back(number.empty() ? -1 : std::stoi(number));
      from = semicolon + 1;
    }
    switch (bytes.at(end)) {
      case 'H':
        row_ = numbers[0] < 0 ? 1 : numbers[0];
        column_ = numbers.size() < 2 || numbers[1] < 0 ? 1 : numbers[1];
        break;
      case 'm':
        for (int code : numbers) colour(code < 0 ? 0 : code);
        break;
      case 'J':
        EXPECT_EQ(parameters, "2");
        // The clear takes the pen's colours, so the painter has to set them before it, and a move
        // has to come before the next glyph.
        for (CellRow& row : cells_) row.fill(Cell{' ', pen_.foreground, false, pen_.background});
        row_ = column_ = 0;
        break;
      case 'K':
        EXPECT_TRUE(parameters.empty());
        EXPECT_NE(row_, 0) << "an erase where the cursor is not known";
        for (int column = column_; column <= kScreenColumns; ++column) {
          cells_[row_ - 1][column - 1] = Cell{' ', pen_.foreground, false, pen_.background};
        }
        break;
      default: ADD_FAILURE() << "a sequence outside the dialect: " << bytes.substr(at, end - at + 1);
    }
    return end;
  }

  void colour(int code) {
    if (code == 0) {
      // A client whose own colours are not the PC's light grey on black:
      // a cell that leaves either colour to the reset shows wrong.
      pen_ = Cell{' ', 2, false, 5};
    } else if (code == 1) {
      pen_.foreground |= 8;
    } else if (code == 5) {
      pen_.blink = true;
    } else if (code >= 30 && code <= 37) {
      // Bit 8 is brightness and survives a change of hue. After 1;36;40 the foreground is 8 | 3 =
      // 11; code 0 is the one thing here that takes the bit away again.
      pen_.foreground = static_cast<std::uint8_t>((pen_.foreground & 8) | dos_of_ansi(code - 30));
    } else if (code >= 40 && code <= 47) {
      pen_.background = static_cast<std::uint8_t>(dos_of_ansi(code - 40));
    } else {
      ADD_FAILURE() << "SGR " << code;
    }
  }

  void glyph(std::uint8_t byte) {
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "control byte " << int(byte);
    ASSERT_NE(row_, 0) << "a glyph where the cursor is not known";
    ASSERT_LE(column_, kScreenColumns) << "a glyph past column 80";
    EXPECT_FALSE(row_ == rows_ && column_ == kScreenColumns) << "the bottom right cell was written";
    Cell cell = pen_;
    cell.ch = byte;
    cells_[row_ - 1][column_ - 1] = cell;
    if (++column_ > kScreenColumns) row_ = column_ = 0;  // terminals differ here
  }

  int rows_;
  CellGrid cells_{};
  Cell pen_{' ', 2, false, 5};
  // 0 means the cursor's place is not known; known places count from 1.
  int row_ = 0;
  int column_ = 0;
};

void expect_shown(const StrictAnsiTerminal& terminal, const CellGrid& model, int rows, const std::string& when) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (row == rows && column == kScreenColumns) continue;
      const Cell& want = model[row - 1][column - 1];
      const Cell& got = terminal.cells()[row - 1][column - 1];
      ASSERT_EQ(got, want) << when << ": row " << row << " column " << column << " shows '" << got.ch << "' "
                           << int(got.foreground) << "/" << int(got.background) << " for '" << want.ch << "' "
                           << int(want.foreground) << "/" << int(want.background);
    }
  }
}

CellGrid filled(Cell cell) {
  CellGrid grid;
  for (CellRow& row : grid) row.fill(cell);
  return grid;
}

TEST(AnsiPainter, EverySequenceOfScreensArrivesCellForCell) {
  // Random screens, each a few edits away from the last or a new one
  // altogether, in random colours and bytes (control bytes included: they
  // show as '?'), on 25 and on 24 rows.
  for (int rows : {25, 24}) {
    std::mt19937 random(rows);
    AnsiPainter painter(DoorCharset::kCp437, rows);
    StrictAnsiTerminal terminal(rows);
    CellGrid model = filled(Cell{' ', 15, false, 0});
    for (int step = 0; step < 300; ++step) {
      const int edits = step % 10 == 0 ? 2000 : static_cast<int>(random() % 40);
      const Cell pen{' ', static_cast<std::uint8_t>(random() % 16), random() % 5 == 0,
                     static_cast<std::uint8_t>(random() % 8)};
      for (int i = 0; i < edits; ++i) {
        Cell& cell = model[random() % kScreenRows][random() % kScreenColumns];
        cell = pen;
        // Yields 0x20 to 0xFF, so 0x7F is the control byte that turns up here. About a third of
        // the edits stay blank in the pen's colours.
        if (random() % 3 != 0) cell.ch = static_cast<std::uint8_t>(0x20 + random() % 0xE0);
      }
      // Drawn from the grid's full height, so on the shorter terminal it can fall below the last
      // row; the painter is expected to hold it at that row.
      const int cursor_row = 1 + static_cast<int>(random() % kScreenRows);
      const int cursor_column = 1 + static_cast<int>(random() % kScreenColumns);
      terminal.take(painter.paint(model, cursor_row, cursor_column));
      CellGrid expected = model;
      for (CellRow& row : expected) {
        for (Cell& cell : row) {
          if (cell.ch < 0x20 || cell.ch == 0x7F) cell.ch = '?';
        }
      }
      expect_shown(terminal, expected, rows, "step " + std::to_string(step));
      EXPECT_EQ(terminal.row(), std::min(cursor_row, rows));
      EXPECT_EQ(terminal.column(), cursor_column);
      // An ASSERT inside a helper returns from that helper alone; this one ends the test at the
      // first bad step.
      ASSERT_FALSE(HasFatalFailure());
    }
  }
}

TEST(AnsiPainter, APaintThatChangesNothingSendsNothing) {
  AnsiPainter painter(DoorCharset::kCp437, 25);
  CellGrid model = filled(Cell{});
  model[0][0].ch = 'A';
  EXPECT_FALSE(painter.paint(model, 7, 14).empty());
  EXPECT_EQ(painter.paint(model, 7, 14), "");
  // The cursor alone moved: the move and nothing else.
  EXPECT_EQ(painter.paint(model, 8, 1), "\x1b[8H");
}

TEST(AnsiPainter, ATypedKeyCostsItsGlyphAndAtMostAColourChange) {
  AnsiPainter painter(DoorCharset::kCp437, 25);
  CellGrid model = filled(Cell{' ', 15, false, 0});
  painter.paint(model, 7, 14);
  model[6][13] = Cell{'x', 15, false, 0};
  EXPECT_EQ(painter.paint(model, 7, 15), "x");  // the cursor stood there
  model[6][14] = Cell{'y', 3, false, 0};
  // Colour 3 is ANSI 6, hence 36. The 0 is needed to drop the brightness left by colour 15; going
  // on to 11, which is 8 + 3, needs just the 1.
  EXPECT_EQ(painter.paint(model, 7, 16), "\x1b[0;36;40my");
  model[6][15] = Cell{'z', 11, false, 0};
  EXPECT_EQ(painter.paint(model, 7, 17), "\x1b[1;36;40mz") << "both colours named again";
}

TEST(AnsiPainter, GlyphsGoAsCodePage437BytesOrAsUtf8) {
  CellGrid model = filled(Cell{});
  model[0][0].ch = 0xB3;  // the vertical line
  model[0][1].ch = 0x1B;  // the left arrow picture: never an escape
  model[0][2].ch = 0x00;  // the PC's blank
  model[0][3].ch = 'a';
  AnsiPainter cp437(DoorCharset::kCp437, 25);
  AnsiPainter utf8(DoorCharset::kUtf8, 25);
  const std::string sent_cp437 = cp437.paint(model, 1, 5);
  const std::string sent_utf8 = utf8.paint(model, 1, 5);
  // Uses find and not equality, since colours and moves come first. In code page 437 the byte 0x1B
  // would be a real escape, so ? replaces it, while UTF-8 can send the arrow.
  EXPECT_NE(sent_cp437.find("\xB3? a"), std::string::npos) << sent_cp437;
  EXPECT_NE(sent_utf8.find("\u2502\u2190 a"), std::string::npos) << sent_utf8;
}

TEST(AnsiPainter, ForgetSendsTheWholeScreenAgainFromAClear) {
  AnsiPainter painter(DoorCharset::kCp437, 25);
  CellGrid model = filled(Cell{});
  model[4][4].ch = 'Q';
  painter.paint(model, 1, 1);
  painter.forget();
  const std::string again = painter.paint(model, 1, 1);
  // With position 0, rfind matches at the start or not at all, so this is a prefix test.
  EXPECT_EQ(again.rfind("\x1b[0;37;40m\x1b[2J", 0), 0u) << again;
  EXPECT_NE(again.find('Q'), std::string::npos);
}

}  // namespace
}  // namespace dg
