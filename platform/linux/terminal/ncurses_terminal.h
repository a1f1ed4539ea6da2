#pragma once
// The real terminal, through ncursesw. It paints the cells of the console
// model and nothing else: only cells that changed since the last paint are
// touched, and ncurses then sends only what differs on the glass. Keys are
// read with a time-out (no busy waiting) and decoded into PC keys.
//
// Failures: the constructor throws std::runtime_error when curses cannot
// start on the terminal (an unknown TERM). Painting and reading report
// nothing: a terminal that has gone away raises SIGHUP, which ends the run
// through the stop signals.
#include <chrono>
#include <deque>
#include <optional>
#include <vector>

#include "platform/cells.h"
#include "platform/key.h"
#include "platform/linux/terminal/handed_terminal.h"
#include "platform/linux/terminal/terminal_colours.h"

namespace dg {

class NcursesTerminal final : public HandedTerminal {
 public:
  // Starts curses on standard input and output, in the user's locale.
  // Construct the PosixStopSignals first, and check the size before.
  NcursesTerminal();
  // Ends curses if shutdown() has not (no last screen is written then).
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void present(const CellGrid& cells, int cursor_row, int cursor_column) override;
  std::optional<Key> read_key(int timeout_ms) override;
  void discard_typeahead() override;
  bool repaint_due() override;

  // Hands the terminal to a child program, and takes it back afterwards
  // with the whole model painted afresh.
  void release() override;
  void reclaim() override;

  // Ends curses and writes the last screen of the model to the normal
  // screen, so that it stays visible above the shell's prompt. Called once
  // on every way out; later calls do nothing.
  void shutdown(const CellGrid& cells, int cursor_row, int cursor_column) override;

 private:
  void start_colours();
  void refresh_changed_cells();
  std::vector<int> paint_changed_cells();
  void paint_cell(int row, int column, const Cell& cell);
  void place_cursor();
  void repaint_everything();
  void show_size_notice();
  void on_resize();
  std::optional<Key> next_key(int timeout_ms);
  void read_escape_tail();
  short pair_for(const TerminalColour& colour) const;
  void notice_hang_up(std::chrono::steady_clock::time_point started, int timeout_ms);

  bool utf8_ = false;
  int palette_ = 0;  // 16, 8, or 0 for a terminal without colour
  int first_pair_ = 1;
  bool ended_ = false;
  bool too_small_ = false;
  // The terminfo entry says the cursor moves to the next row as soon as a
  // row's last column is written (am without xenl), as on the PC console;
  // the terminal behind TERM may instead wait at the margin, as xterm and
  // every emulator do (TERM=ansi in an xterm). After a last-column cell
  // the cursor is then placed afresh, so either kind shows the same.
  bool margin_unsure_ = false;

  CellGrid cells_{};  // the model as last presented
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  CellGrid painted_{};  // what curses has been given
  bool painted_valid_ = false;

  // Keys read but not handed out yet, in order: those typed while the
  // screen is too small, and a key that came right behind an Esc.
  std::deque<Key> pending_;
  std::chrono::steady_clock::time_point last_present_{};
};

}  // namespace dg
