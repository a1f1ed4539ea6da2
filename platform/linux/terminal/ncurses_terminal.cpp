#include "platform/linux/terminal/ncurses_terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/linux/terminal/cp437_glyphs.h"
#include "platform/linux/terminal/curses_calls.h"
#include "platform/linux/terminal/key_decoding.h"
#include "platform/linux/terminal/last_screen.h"
#include "platform/linux/terminal/terminal_colours.h"
#include "platform/linux/terminal/terminal_size.h"
#include "platform/linux/terminal/terminfo_string.h"
#include "platform/linux/terminal/text_attributes.h"

namespace dg {

namespace {

constexpr int kEscapeDelayMs = 25;
// While work goes on the screen is refreshed at most this often.
constexpr auto kRepaintInterval = std::chrono::milliseconds(33);
constexpr const char* kSizeNotice = "Please make the terminal at least 80 x 24";

// Ctrl-S and Ctrl-Q are keys, not flow control, and Ctrl-\ is a key, not
// a quit signal that would kill the program in the middle of a record, as
// on the PC. Ctrl-C stays the break signal.
void stop_flow_control() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

int shown_rows() { return std::min(LINES, kScreenRows); }

constexpr int kBackgrounds = 8;

}  // namespace

NcursesTerminal::NcursesTerminal() {
  std::setlocale(LC_ALL, "");
  utf8_ = locale_is_utf8();
  use_tioctl(TRUE);  // the size comes from the terminal, as the start-up check saw it
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    throw std::runtime_error("the terminal type is not known to curses");
  }
  cbreak();  // not raw: Ctrl-C stays the break signal
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  margin_unsure_ = tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
  stop_flow_control();
  def_prog_mode();
  start_colours();
  curs_set(1);
}

NcursesTerminal::~NcursesTerminal() {
  if (!ended_) endwin();
}

void NcursesTerminal::start_colours() {
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 16 * kBackgrounds) {
    palette_ = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * kBackgrounds) {
    palette_ = 8;
  } else {
    return;
  }
  // Pair 0 is the terminal's own default colours, which need not be black
  // on black; so black on black gets a pair of its own where the terminal
  // has one to spare, and is pair 0 with black declared its default where
  // it has not (xterm's 64 pairs). Left as the terminal's own, pair 0 shows
  // only beyond the 80 x 25 screen and makes the colour reset that ends
  // each refresh the shortest.
  first_pair_ = COLOR_PAIRS > palette_ * kBackgrounds ? 1 : 0;
  if (first_pair_ == 0) {
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  } else {
    use_default_colors();
  }
  for (int foreground = 0; foreground < palette_; ++foreground) {
    for (int background = 0; background < kBackgrounds; ++background) {
      const TerminalColour colour{foreground, false, background, false};
      if (const short pair = pair_for(colour); pair != 0) {
        init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
      }
    }
  }
}

short NcursesTerminal::pair_for(const TerminalColour& colour) const {
  return static_cast<short>(first_pair_ + colour.foreground * kBackgrounds + colour.background);
}

void NcursesTerminal::present(const CellGrid& cells, int cursor_row, int cursor_column) {
  cells_ = cells;
  cursor_row_ = cursor_row;
  cursor_column_ = cursor_column;
  last_present_ = std::chrono::steady_clock::now();
  if (ended_ || too_small_) return;
  refresh_changed_cells();
}

void NcursesTerminal::refresh_changed_cells() {
  const std::vector<int> held_back = paint_changed_cells();
  place_cursor();
  wrefresh(stdscr);
  if (held_back.empty()) return;
  // Each last-column cell alone, and the cursor then placed with an
  // absolute move, which both kinds of terminal obey alike.
  leaveok(stdscr, TRUE);
  for (const int row : held_back) {
    paint_cell(row, kScreenColumns - 1, cells_[row][kScreenColumns - 1]);
    wrefresh(stdscr);
    send_cursor_address(row, 0);
  }
  leaveok(stdscr, FALSE);
  place_cursor();
  wrefresh(stdscr);
}

std::vector<int> NcursesTerminal::paint_changed_cells() {
  std::vector<int> held_back;
  for (int row = 0; row < shown_rows(); ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = cells_[row][column];
      if (painted_valid_ && painted_[row][column] == cell) continue;
      painted_[row][column] = cell;
      // The bottom right cell is curses' own case, which never wraps.
      if (margin_unsure_ && column == kScreenColumns - 1 && row != LINES - 1) {
        held_back.push_back(row);
        continue;
      }
      paint_cell(row, column, cell);
    }
  }
  painted_valid_ = true;
  return held_back;
}

void NcursesTerminal::paint_cell(int row, int column, const Cell& cell) {
  const wchar_t text[] = {static_cast<wchar_t>(displayed_code_point(cell.ch, utf8_)), L'\0'};
  attr_t attributes = cell.blink ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (palette_ != 0) {
    const TerminalColour colour = terminal_colour(cell, palette_ >= 16);
    if (colour.bold) attributes |= A_BOLD;
    pair = pair_for(colour);
  } else {
    if (cell.foreground >= 8) attributes |= A_BOLD;
    if (cell.background != 0) attributes |= A_REVERSE;
  }
  cchar_t glyph{};
  setcchar(&glyph, text, attributes, pair, nullptr);
  // The bottom right cell cannot take the cursor past it; curses still
  // keeps the character, so the error is of no interest.
  mvwadd_wch(stdscr, row, column, &glyph);
}

void NcursesTerminal::place_cursor() {
  const int row = std::min(cursor_row_, shown_rows());
  wmove(stdscr, row - 1, cursor_column_ - 1);
}

bool NcursesTerminal::repaint_due() {
  return std::chrono::steady_clock::now() - last_present_ >= kRepaintInterval;
}

void NcursesTerminal::repaint_everything() {
  if (ended_) return;
  if (too_small_) {
    show_size_notice();
    return;
  }
  werase(stdscr);
  clearok(curscr, TRUE);
  painted_valid_ = false;
  refresh_changed_cells();
}

void NcursesTerminal::show_size_notice() {
  werase(stdscr);
  mvwaddnstr(stdscr, 0, 0, kSizeNotice, std::max(COLS, 1));
  wrefresh(stdscr);
}

void NcursesTerminal::on_resize() {
  // curses has taken the new size already; a shrunk terminal shows the
  // notice until it is large enough again, then the whole model comes back.
  too_small_ = terminal_size_problem(LINES, COLS).has_value();
  repaint_everything();
}

std::optional<Key> NcursesTerminal::read_key(int timeout_ms) {
  // While the screen is too small input is still read, for the resize
  // that ends it.
  if (pending_.empty() || too_small_) {
    if (std::optional<Key> key = next_key(timeout_ms)) {
      if (key->is_character(key_code::kEscape)) {
        read_escape_tail();
      } else {
        pending_.push_back(*key);
      }
    }
  }
  // Keys typed while the model cannot be seen wait until it can.
  if (too_small_ || pending_.empty()) return std::nullopt;
  const Key key = pending_.front();
  pending_.pop_front();
  return key;
}

std::optional<Key> NcursesTerminal::next_key(int timeout_ms) {
  if (ended_) return std::nullopt;
  const auto started = std::chrono::steady_clock::now();
  wtimeout(stdscr, timeout_ms);
  wint_t value = 0;
  const int status = wget_wch(stdscr, &value);
  if (status == ERR) {
    notice_hang_up(started, timeout_ms);
    return std::nullopt;
  }
  if (status == KEY_CODE_YES && value == KEY_RESIZE) {
    on_resize();
    return std::nullopt;
  }
  return decode_key(status, value);
}

void NcursesTerminal::read_escape_tail() {
  // curses has waited the escape delay already: whatever is there now came
  // with the Esc, as Alt with a key or a function key's sequence does.
  EscapeTail tail;
  wtimeout(stdscr, 0);
  while (!tail.done()) {
    wint_t value = 0;
    const int status = wget_wch(stdscr, &value);
    if (status == ERR) break;
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
      on_resize();
      break;
    }
    if (!tail.take(status, value)) break;
  }
  pending_.push_back(tail.key());
  if (std::optional<Key> next = tail.left_over()) pending_.push_back(*next);
}

void NcursesTerminal::notice_hang_up(std::chrono::steady_clock::time_point started, int timeout_ms) {
  // A wait that ends early without a key is a signal or a terminal that is
  // gone. A gone terminal would make every later wait end at once, so it is
  // treated as the hang-up it is.
  const auto waited = std::chrono::steady_clock::now() - started;
  if (timeout_ms <= 0 || waited >= std::chrono::milliseconds(timeout_ms) / 2) return;
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) < 0) return;
  if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) std::raise(SIGHUP);
}

void NcursesTerminal::discard_typeahead() {
  pending_.clear();
  if (!ended_) flushinp();
}

void NcursesTerminal::release() {
  if (ended_) return;
  def_prog_mode();
  endwin();
}

void NcursesTerminal::reclaim() {
  if (ended_) return;
  reset_prog_mode();
  repaint_everything();
}

void NcursesTerminal::shutdown(const CellGrid& cells, int /*cursor_row*/, int /*cursor_column*/) {
  if (ended_) return;
  // The rows the prompt line below them leaves in view: row 25 only when
  // the terminal can show it and the prompt line as well.
  const int rows = LINES > kScreenRows ? kScreenRows : kScreenRows - 1;
  endwin();
  ended_ = true;
  const std::string text = last_screen_text(cells, rows, utf8_, text_attributes_of_terminal(palette_));
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace dg
