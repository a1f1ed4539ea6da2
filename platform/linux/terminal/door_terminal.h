#pragma once
// The full screen spoken to a BBS caller over standard input and output:
// the console model painted by an AnsiPainter, keys read by a
// DoorKeyDecoder. No terminfo and no curses: TERM plays no part.
//
// Standard input is put in raw mode when it is a terminal (restored by the
// destructor), else read as bytes come (a pipe or a socket). A thread of
// its own reads it all the time, as a terminal's driver does, so the break
// and a hang-up take effect while the program works as at the console: byte
// 0x03 sends the process SIGINT, which the stop signals mark as for Ctrl-C;
// the end of input, or a read or write error (EIO, EPIPE), sends SIGHUP
// once, so the run ends as a hang-up at the console does; nothing is
// written after it.
//
// Time: a key wait past the session's end (the caller's time left) or
// after the idle limit without a byte from the caller throws SessionTimeUp
// once. After that, key waits return the caller's next key, or Enter when
// none comes within the goodbye pause, so the goodbye screen ends by itself.
#include <termios.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/cells.h"
#include "platform/key.h"
#include "platform/linux/terminal/ansi_painter.h"
#include "platform/linux/terminal/door_key_decoder.h"
#include "platform/linux/terminal/handed_terminal.h"

namespace dg {

struct DoorSettings {
  DoorCharset charset = DoorCharset::kCp437;
  int rows = kScreenRows;  // rows of the model shown, 24 or 25
  // When the caller's time runs out; nothing: no limit.
  std::optional<std::chrono::steady_clock::time_point> session_end;
  // How long without a byte from the caller ends the session; zero: no limit.
  std::chrono::milliseconds idle_limit{0};
  std::chrono::milliseconds goodbye_pause{3000};
  int input_fd = 0;
  int output_fd = 1;
};

class DoorTerminal final : public HandedTerminal {
 public:
  explicit DoorTerminal(const DoorSettings& settings);
  ~DoorTerminal() override;
  DoorTerminal(const DoorTerminal&) = delete;
  DoorTerminal& operator=(const DoorTerminal&) = delete;

  void present(const CellGrid& cells, int cursor_row, int cursor_column) override;
  std::optional<Key> read_key(int timeout_ms) override;
  void discard_typeahead() override;
  bool repaint_due() override;

  // Hands the line to a child program, and takes it back afterwards with
  // the whole model sent afresh.
  void release() override;
  void reclaim() override;

  // Sends the model's last state and resets the colours. Later calls do
  // nothing.
  void shutdown(const CellGrid& cells, int cursor_row, int cursor_column) override;

 private:
  void set_raw_mode();
  void send(const std::string& bytes);
  void read_input();
  void read_available(std::unique_lock<std::mutex>& lock, int timeout_ms);
  void hang_up();
  void check_time(std::chrono::steady_clock::time_point now);

  DoorSettings settings_;
  AnsiPainter painter_;
  std::optional<termios> saved_modes_;
  bool ended_ = false;
  bool timed_out_ = false;
  std::chrono::steady_clock::time_point timed_out_at_{};
  std::chrono::steady_clock::time_point last_present_{};
  CellGrid cells_{};
  int cursor_row_ = 1;
  int cursor_column_ = 1;

  // Shared with the reading thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable keys_came_;
  DoorKeyDecoder decoder_;
  std::deque<Key> pending_;
  std::chrono::steady_clock::time_point last_input_;
  bool paused_ = false;  // a child program has the line
  bool stopping_ = false;
  std::atomic<bool> hung_up_ = false;
  int wake_pipe_[2] = {-1, -1};  // wakes the reader from its poll
  std::thread reader_;
};

}  // namespace dg
