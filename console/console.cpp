#include "console/console.h"

#include <algorithm>

#include "base/same_bytes.h"
#include "platform/program_exit.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

constexpr int kTextAreaRows = 24;  // row 25 never scrolls
constexpr int kBandWidth = 79;
// While work goes on the terminal's clock is asked this seldom whether a
// repaint is due, so the cost per write stays a counter increment.
constexpr unsigned kWritesPerRepaintCheck = 256;
constexpr int kKeyWaitSliceMs = 50;

void raise_illegal_function_call() { throw RaisedError(error_number::kIllegalFunctionCall); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ColourTag parse_colour_tag(std::string_view tagged_text) {
  if (tagged_text.size() < 4 || !std::all_of(tagged_text.begin(), tagged_text.begin() + 4, is_digit)) {
    raise_illegal_function_call();
  }
  auto two_digits = [&](std::size_t at) { return (tagged_text[at] - '0') * 10 + (tagged_text[at + 1] - '0'); };
  return ColourTag{two_digits(0), two_digits(2), tagged_text.substr(4)};
}

Console::Console(Terminal& terminal, StopSignals& signals) : terminal_(terminal), signals_(signals) {}

void Console::move_cursor(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) raise_illegal_function_call();
  row_ = row;
  column_ = column;
}

void Console::set_colour(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) raise_illegal_function_call();
  foreground_ = foreground;
  background_ = background;
}

void Console::honour_stop_requests() {
  if (!signals_.any_request()) return;
  if (signals_.break_marked()) {
    terminal_.discard_typeahead();
    throw ProgramExit(exit_status::kBreak);
  }
  if (int signal_number = signals_.termination_requested()) throw ProgramExit(128 + signal_number);
}

void Console::honour_termination_request() {
  if (int signal_number = signals_.termination_requested()) throw ProgramExit(128 + signal_number);
}

Console::SavedRow Console::save_row(int row) const {
  if (row < 1 || row > kScreenRows) raise_illegal_function_call();
  return SavedRow{row, cells_[row - 1], row_, column_, foreground_, background_};
}

void Console::restore_row(const SavedRow& saved) {
  cells_[saved.row - 1] = saved.cells;
  note_mutation();
  row_ = saved.cursor_row;
  column_ = saved.cursor_column;
  foreground_ = saved.foreground;
  background_ = saved.background;
}

void Console::write_text(std::string_view text) {
  honour_stop_requests();
  if (text.empty()) return;
  if (static_cast<std::size_t>(column_ - 1) + text.size() > kScreenColumns) new_line();
  for (char c : text) put_character(static_cast<std::uint8_t>(c));
  maybe_repaint();
}

void Console::put_character(std::uint8_t character) {
  cells_[row_ - 1][column_ - 1] = in_current_colour(character);
  note_mutation();
  if (column_ == kScreenColumns) {
    advance_row();
  } else {
    ++column_;
  }
}

Cell Console::in_current_colour(std::uint8_t character) const {
  // Foregrounds 16 to 31 blink; backgrounds 8 to 15 show as 0 to 7.
  return Cell{character, static_cast<std::uint8_t>(foreground_ % 16), foreground_ >= 16,
              static_cast<std::uint8_t>(background_ % 8)};
}

void Console::new_line() { advance_row(); }

void Console::advance_row() {
  column_ = 1;
  if (row_ == kTextAreaRows) {
    scroll_text_area();
  } else if (row_ < kTextAreaRows) {
    ++row_;
  }
  // From row 25, outside the text area, the cursor stays on that row.
}

void Console::scroll_text_area() {
  std::copy(cells_.begin() + 1, cells_.begin() + kTextAreaRows, cells_.begin());
  const Cell blank = in_current_colour(' ');
  cells_[kTextAreaRows - 1].fill(blank);
  note_mutation();
}

void Console::tab_to_column(int column) {
  if (column < 1 || column > kScreenColumns) raise_illegal_function_call();
  if (column < column_) new_line();
  while (column_ < column) put_character(' ');
}

void Console::clear_screen() {
  const Cell blank = in_current_colour(' ');
  for (auto& row : cells_) row.fill(blank);
  note_mutation();
  row_ = 1;
  column_ = 1;
}

void Console::write_centred(std::string_view tagged_text) {
  // The same band over itself, with nothing changed since: only the colour,
  // the break check and the cursor's end position remain to be done. Tested
  // first, so a scan that shows one message per record pays little for it.
  if (column_ == 1 && mutations_ == mutations_after_last_band_ && row_ == last_band_row_ &&
      is_last_band_text(tagged_text)) {
    foreground_ = last_band_foreground_;
    background_ = last_band_background_;
    honour_stop_requests();
    column_ = kScreenColumns;
    return;
  }
  ColourTag tag = parse_colour_tag(tagged_text);
  if (tag.body.size() > kBandWidth) raise_illegal_function_call();
  set_colour(tag.foreground, tag.background);
  const int body_length = static_cast<int>(tag.body.size());
  const int leading = 39 - body_length / 2;
  std::string band(static_cast<std::size_t>(leading), ' ');
  band.append(tag.body);
  band.resize(kBandWidth, ' ');
  const int start_row = row_;
  const bool starts_in_first_column = column_ == 1;
  write_text(band);
  if (starts_in_first_column && row_ == start_row) {
    mutations_after_last_band_ = mutations_;
    last_band_row_ = row_;
    last_band_text_.assign(tagged_text);
    last_band_foreground_ = tag.foreground;
    last_band_background_ = tag.background;
  }
}

bool Console::is_last_band_text(std::string_view tagged_text) const {
  return same_bytes(tagged_text, last_band_text_);
}

void Console::write_tagged(std::string_view tagged_text) {
  ColourTag tag = parse_colour_tag(tagged_text);
  set_colour(tag.foreground, tag.background);
  write_text(tag.body);
}

void Console::clear_row(int row) {
  set_colour(0, 0);
  move_cursor(row, 1);
  write_text(std::string(kScreenColumns, ' '));
}

void Console::echo_character(std::uint8_t character) { put_character(character); }

void Console::erase_previous_cell() {
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = kScreenColumns;
  } else {
    return;
  }
  // The blank goes into the cell without moving the cursor, so erasing in
  // column 80 of row 24 does not scroll.
  cells_[row_ - 1][column_ - 1] = in_current_colour(' ');
  note_mutation();
}

void Console::note_mutation() { ++mutations_; }

void Console::maybe_repaint() {
  if (++writes_since_repaint_check_ < kWritesPerRepaintCheck) return;
  writes_since_repaint_check_ = 0;
  if (terminal_.repaint_due()) present();
}

void Console::present() { terminal_.present(cells_, row_, column_); }

Key Console::wait_key() {
  present();
  // Asked before every read, so keys typed ahead cannot keep a termination
  // request waiting.
  for (;;) {
    honour_termination_request();
    if (std::optional<Key> key = terminal_.read_key(kKeyWaitSliceMs)) return *key;
  }
}

}  // namespace dg
