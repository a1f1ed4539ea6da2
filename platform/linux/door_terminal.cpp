#include "platform/linux/door_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

#include "platform/program_exit.h"

namespace dg {

namespace {

using Clock = std::chrono::steady_clock;

// While work goes on the caller's screen is brought up to date at most
// this often: fewer, larger updates suit a slow line.
constexpr auto kRepaintInterval = std::chrono::milliseconds(100);

int milliseconds_until(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  // Rounded up, so that a wait never ends just before the moment.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
}

}  // namespace

DoorTerminal::DoorTerminal(const DoorSettings& settings)
    : settings_(settings),
      painter_(settings.charset, settings.rows),
      decoder_(settings.charset == DoorCharset::kUtf8),
      last_input_(Clock::now()) {
  // A caller gone from a pipe or socket shows as EPIPE on the next write,
  // which ends the run as a hang-up, never as a signal that kills it in
  // the middle of a record.
  std::signal(SIGPIPE, SIG_IGN);
  set_raw_mode();
}

DoorTerminal::~DoorTerminal() {
  if (saved_modes_) tcsetattr(settings_.input_fd, TCSANOW, &*saved_modes_);
}

void DoorTerminal::set_raw_mode() {
  termios modes{};
  if (tcgetattr(settings_.input_fd, &modes) != 0) return;  // not a terminal: bytes as they come
  if (!saved_modes_) saved_modes_ = modes;
  // Every byte as it is typed, none echoed or turned into a signal by the
  // terminal: 0x03 is the break because the decoder says so.
  cfmakeraw(&modes);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(settings_.input_fd, TCSANOW, &modes);
}

void DoorTerminal::present(const CellGrid& cells, int cursor_row, int cursor_column) {
  cells_ = cells;
  cursor_row_ = cursor_row;
  cursor_column_ = cursor_column;
  last_present_ = Clock::now();
  if (ended_) return;
  send(painter_.paint(cells, cursor_row, cursor_column));
}

bool DoorTerminal::repaint_due() { return Clock::now() - last_present_ >= kRepaintInterval; }

std::optional<Key> DoorTerminal::read_key(int timeout_ms) {
  check_time(Clock::now());
  if (std::optional<Key> key = next_decoded()) return key;
  Clock::time_point now = Clock::now();
  int wait = std::max(timeout_ms, 0);
  if (std::optional<Clock::time_point> due = decoder_.deadline()) wait = std::min(wait, milliseconds_until(*due, now));
  if (timed_out_) wait = std::min(wait, milliseconds_until(timed_out_at_ + settings_.goodbye_pause, now));
  if (hung_up_) {
    // Nothing more comes; the stop signals end the wait's caller.
    poll(nullptr, 0, wait);
  } else {
    read_available(wait);
  }
  now = Clock::now();
  decoder_.tick(now);
  if (std::optional<Key> key = next_decoded()) return key;
  check_time(now);
  if (timed_out_ && now >= timed_out_at_ + settings_.goodbye_pause) return Key::character(key_code::kEnter);
  return std::nullopt;
}

void DoorTerminal::check_time(Clock::time_point now) {
  if (timed_out_) return;
  const bool session_over = settings_.session_end && now >= *settings_.session_end;
  const bool idle = settings_.idle_limit.count() > 0 && now - last_input_ >= settings_.idle_limit;
  if (!session_over && !idle) return;
  timed_out_ = true;
  timed_out_at_ = now;
  pending_.clear();
  throw SessionTimeUp();
}

std::optional<Key> DoorTerminal::next_decoded() {
  while (decoder_.has_input()) {
    const DoorKeyDecoder::Input input = decoder_.take();
    if (input.is_break) {
      std::raise(SIGINT);
    } else {
      pending_.push_back(input.key);
    }
  }
  if (pending_.empty()) return std::nullopt;
  const Key key = pending_.front();
  pending_.pop_front();
  return key;
}

void DoorTerminal::read_available(int timeout_ms) {
  pollfd input{settings_.input_fd, POLLIN, 0};
  const int ready = poll(&input, 1, timeout_ms);
  if (ready <= 0) return;  // the time passed, or a signal came
  if ((input.revents & POLLNVAL) != 0) {
    hang_up();
    return;
  }
  std::array<std::uint8_t, 4096> bytes{};
  const ssize_t count = read(settings_.input_fd, bytes.data(), bytes.size());
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (count <= 0) {
    hang_up();  // the end of input, or EIO from a terminal whose line is gone
    return;
  }
  const Clock::time_point now = Clock::now();
  last_input_ = now;
  for (ssize_t i = 0; i < count; ++i) decoder_.feed(bytes[static_cast<std::size_t>(i)], now);
}

void DoorTerminal::send(const std::string& bytes) {
  std::size_t done = 0;
  while (!hung_up_ && done < bytes.size()) {
    const ssize_t written = write(settings_.output_fd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EAGAIN) {
      pollfd output{settings_.output_fd, POLLOUT, 0};
      poll(&output, 1, 100);
    } else if (written < 0 && errno != EINTR) {
      hang_up();
    }
  }
}

void DoorTerminal::hang_up() {
  if (hung_up_) return;
  hung_up_ = true;
  pending_.clear();
  std::raise(SIGHUP);
}

void DoorTerminal::discard_typeahead() {
  while (decoder_.has_input()) decoder_.take();
  pending_.clear();
  if (saved_modes_) tcflush(settings_.input_fd, TCIFLUSH);
}

void DoorTerminal::release() {
  if (saved_modes_) tcsetattr(settings_.input_fd, TCSANOW, &*saved_modes_);
}

void DoorTerminal::reclaim() {
  set_raw_mode();
  painter_.forget();
  present(cells_, cursor_row_, cursor_column_);
}

void DoorTerminal::shutdown(const CellGrid& cells, int cursor_row, int cursor_column) {
  if (ended_) return;
  present(cells, cursor_row, cursor_column);
  send(painter_.farewell());
  ended_ = true;
  release();
}

}  // namespace dg
