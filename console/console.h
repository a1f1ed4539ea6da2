#pragma once
// The console model: the 25 x 80 grid, the cursor and the current colour,
// with the console operations and the colour-tagged writers. The model is
// the truth; the terminal only shows it, lazily: before every key wait and
// at a bounded rate while work goes on.
//
// Failures: move_cursor and set_colour with an argument out of range, and a
// tagged text whose tag is not four digits or whose body is too long to
// centre, raise error 5. write_text ends the run (ProgramExit) when the
// break key has been pressed or a termination signal has arrived.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cells.h"
#include "platform/key.h"
#include "platform/stop_signals.h"
#include "platform/terminal.h"

namespace dg {

class Console {
 public:
  Console(Terminal& terminal, StopSignals& signals);

  // Console operations; rows 1 to 25, columns 1 to 80.
  void move_cursor(int row, int column);
  void set_colour(int foreground, int background);
  void write_text(std::string_view text);
  void new_line();
  void tab_to_column(int column);
  void clear_screen();

  // Tagged writers: the first four characters are the colour tag.
  void write_centred(std::string_view tagged_text);
  void write_tagged(std::string_view tagged_text);
  void clear_row(int row);

  // Ends the run (ProgramExit) when the break key has been pressed or a
  // termination signal has arrived; every text written passes here first.
  void honour_stop_requests();
  // The same for a termination signal alone, which ends every wait at once.
  void honour_termination_request();

  // A row's cells with the cursor and the colour, so that a passing notice
  // leaves no trace: restore_row puts them all back as they were.
  struct SavedRow {
    int row;
    CellRow cells;
    int cursor_row, cursor_column, foreground, background;
  };
  SavedRow save_row(int row) const;
  void restore_row(const SavedRow& saved);

  // Keyboard: shows the screen, then waits for one key. Ends the run when a
  // termination signal arrives during the wait; the break key does not end
  // a wait.
  Key wait_key();

  // Erase helpers for line entry: one cell back, and a blank echoed there.
  void erase_previous_cell();
  // Writes one character of keyboard echo; echo does not act on a break.
  void echo_character(std::uint8_t character);

  // Shows the current model on the terminal at once.
  void present();

  const CellGrid& cells() const { return cells_; }
  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

 private:
  void put_character(std::uint8_t character);
  Cell in_current_colour(std::uint8_t character) const;
  void advance_row();
  void scroll_text_area();
  void note_mutation();
  void maybe_repaint();
  bool is_last_band_text(std::string_view tagged_text) const;

  Terminal& terminal_;
  StopSignals& signals_;
  CellGrid cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;

  // A centred band written again unchanged over itself changes nothing:
  // remembered so a scan that shows the same message per record costs
  // nothing per record.
  std::uint64_t mutations_ = 0;
  std::uint64_t mutations_after_last_band_ = ~std::uint64_t{0};
  int last_band_row_ = 0;
  std::string last_band_text_;
  int last_band_foreground_ = 0;
  int last_band_background_ = 0;

  unsigned writes_since_repaint_check_ = 0;
};

// The colour tag of a tagged text: foreground, background and body.
struct ColourTag {
  int foreground;
  int background;
  std::string_view body;
};
// Raises error 5 when the text does not begin with four decimal digits.
ColourTag parse_colour_tag(std::string_view tagged_text);

}  // namespace dg
