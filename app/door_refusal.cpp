#include "app/door_refusal.h"

#include <algorithm>
#include <exception>

#include "store/list/change_log.h"

namespace dg {

namespace {

using Clock = std::chrono::steady_clock;

// How long one key wait lasts, so that a stop signal is heard soon.
constexpr int kWaitSliceMs = 100;

// The text from row 1 on, a longer one carried on to the rows below it;
// the cursor's row, below the text, in cursor_row.
CellGrid text_on_blank_screen(const std::string& text, int rows, int& cursor_row) {
  CellGrid cells;
  for (CellRow& row : cells) row.fill(Cell{' ', 7, false, 0});
  const std::size_t room = static_cast<std::size_t>(rows - 1) * kScreenColumns;
  const std::size_t shown = std::min(text.size(), room);
  for (std::size_t i = 0; i < shown; ++i) {
    cells[i / kScreenColumns][i % kScreenColumns].ch = static_cast<std::uint8_t>(text[i]);
  }
  cursor_row = static_cast<int>(shown / kScreenColumns) + (shown % kScreenColumns == 0 && shown > 0 ? 1 : 2);
  return cells;
}

}  // namespace

void log_door_message(FileSystem& files, Host& host, const std::string& message) {
  try {
    ChangeLog log(files, host);
    if (log.enabled()) {
      log.record("door", {message});
      return;
    }
  } catch (const std::exception&) {
    // The system log below takes it.
  }
  host.write_system_log(message);
}

void show_refusal(const DoorSettings& settings, StopSignals& signals, const std::string& caller_line) {
  try {
    DoorTerminal terminal(settings);
    int cursor_row = 2;
    const CellGrid cells = text_on_blank_screen(caller_line, std::max(settings.rows, 2), cursor_row);
    terminal.present(cells, cursor_row, 1);
    const Clock::time_point until = Clock::now() + kRefusalShown;
    while (Clock::now() < until && !signals.any_request()) {
      if (terminal.read_key(kWaitSliceMs)) break;
    }
    terminal.shutdown(cells, cursor_row, 1);
  } catch (const std::exception&) {
    // Nothing more can be shown; the exit status still says it.
  }
}

}  // namespace dg
