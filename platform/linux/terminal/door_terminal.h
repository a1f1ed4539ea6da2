#pragma once
// The full screen spoken to a BBS caller over the descriptors the settings
// give (standard input and output, or the one socket of a telnet line): the
// console model painted by an AnsiPainter, keys read by a DoorKeyDecoder.
// No terminfo and no curses: TERM plays no part. Nothing but ANSI-BBS (and,
// on a telnet line, telnet's commands) is ever written to the caller.
//
// The input is put in raw mode when it is a terminal, and stays so until
// the last byte is written (shutdown), so that no byte the caller sends is
// echoed or turned into a signal by the terminal; else it is read as bytes
// come (a pipe or a socket). A thread of its own reads it all the time, as
// a terminal's driver does, so the break and a hang-up take effect while
// the program works as at the console: byte 0x03 sends the process SIGINT,
// which the stop signals mark as for Ctrl-C; the end of input, or a read or
// write error (EIO, EPIPE), sends SIGHUP once, so the run ends as a hang-up
// at the console does; nothing is written after it. Keys typed ahead are
// kept up to kTypeAheadKeys, as a keyboard's buffer keeps them; what comes
// beyond is read and dropped, so that no flood makes the door grow or lag.
//
// Time: a key wait past the session's end (the caller's time left) or
// after the idle limit without a key from the caller (a terminal's own
// reports and telnet's commands are none) throws SessionTimeUp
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
#include <vector>

#include "platform/cells.h"
#include "platform/key.h"
#include "platform/linux/terminal/ansi_painter.h"
#include "platform/linux/terminal/door_key_decoder.h"
#include "platform/linux/terminal/handed_terminal.h"
#include "platform/stop_signals.h"

namespace dg {

// What the line between the door and the caller is.
enum class DoorLine {
  // The BBS passes the caller's bytes through (standard I/O, a pseudo-
  // terminal): telnet commands that reach the door are dropped unanswered.
  kPassedThrough,
  // A telnet connection the door holds itself (a socket handed down by the
  // BBS): the door offers WILL ECHO and WILL SUPPRESS-GO-AHEAD at start,
  // answers the caller's requests, and doubles each 0xFF it sends.
  kTelnet,
};

struct DoorSettings {
  DoorCharset charset = DoorCharset::kCp437;
  int rows = kScreenRows;  // rows of the model shown, 24 or 25
  // When the caller's time runs out; nothing: no limit.
  std::optional<std::chrono::steady_clock::time_point> session_end;
  // How long without a byte from the caller ends the session; zero: no limit.
  std::chrono::milliseconds idle_limit{0};
  std::chrono::milliseconds goodbye_pause{3000};
  // The longest the door waits at the end for the BBS to take its last
  // bytes.
  std::chrono::milliseconds drain_limit{2000};
  // SIGHUP or SIGTERM means the caller is gone (a BBS signals its door when
  // the caller hangs up, the line still open): the door then leaves without
  // waiting for its last bytes to be read. Not owned; may be null.
  StopSignals* stop_signals = nullptr;
  DoorLine line = DoorLine::kPassedThrough;
  // The caller's bytes come from input_fd and go to output_fd (the same
  // socket on a telnet line). The door does not close them.
  int input_fd = 0;
  int output_fd = 1;
};

// The keys the door keeps typed ahead (a keyboard buffer's worth; a
// pasted line of an entry's length fits).
inline constexpr std::size_t kTypeAheadKeys = 128;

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

  // Sends the model's last state and resets the colours, waits (up to the
  // drain limit) until the BBS has read it all, and then puts the line's
  // modes back. Later calls do nothing.
  void shutdown(const CellGrid& cells, int cursor_row, int cursor_column) override;

 private:
  void set_raw_mode();
  void restore_modes();
  void send(const std::string& bytes);
  void write_out(const std::string& bytes);
  void wait_until_read();
  void read_input();
  void stop_reader();
  void read_available(int timeout_ms);
  void hand_over(const std::vector<DoorKeyDecoder::Input>& decoded);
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

  DoorKeyDecoder decoder_;  // the reading thread's alone

  // Shared with the reading thread, under mutex_.
  std::mutex mutex_;
  std::condition_variable keys_came_;
  std::deque<Key> pending_;
  std::chrono::steady_clock::time_point last_input_;
  int reports_ = 0;      // the terminal's cursor reports seen
  bool paused_ = false;  // a child program has the line
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> hung_up_ = false;
  std::mutex output_mutex_;      // one writer at a time: a telnet answer never splits a doubled 0xFF
  int wake_pipe_[2] = {-1, -1};  // wakes the reader from its poll
  std::thread reader_;
};

}  // namespace dg
