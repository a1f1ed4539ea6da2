#include "app/door_refusal.h"

#include <exception>

#include "store/list/change_log.h"

namespace dg {

namespace {

using Clock = std::chrono::steady_clock;

// How long one key wait lasts, so that a stop signal is heard soon.
constexpr int kWaitSliceMs = 100;

CellGrid line_on_blank_screen(const std::string& text) {
  CellGrid cells;
  for (CellRow& row : cells) row.fill(Cell{' ', 7, false, 0});
  for (std::size_t i = 0; i < text.size() && i < kScreenColumns; ++i) {
    cells[0][i].ch = static_cast<std::uint8_t>(text[i]);
  }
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
    const CellGrid cells = line_on_blank_screen(caller_line);
    terminal.present(cells, 2, 1);
    const Clock::time_point until = Clock::now() + kRefusalShown;
    while (Clock::now() < until && !signals.any_request()) {
      if (terminal.read_key(kWaitSliceMs)) break;
    }
    terminal.shutdown(cells, 2, 1);
  } catch (const std::exception&) {
    // Nothing more can be shown; the exit status still says it.
  }
}

}  // namespace dg
