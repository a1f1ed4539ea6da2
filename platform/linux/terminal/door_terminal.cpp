#include "platform/linux/terminal/door_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <string_view>
#include <vector>

#include "platform/linux/terminal/output_queue.h"
#include "platform/linux/terminal/telnet_stream.h"
#include "platform/program_exit.h"

namespace dg {

namespace {

using Clock = std::chrono::steady_clock;

// While work goes on the caller's screen is brought up to date at most
// this often: fewer, larger updates suit a slow line.
constexpr auto kRepaintInterval = std::chrono::milliseconds(100);
// How long the reader sleeps in one poll when nothing is due.
constexpr int kReaderPollMs = 200;
// How often the end looks again at a queue the BBS has not yet emptied.
constexpr auto kDrainPoll = std::chrono::milliseconds(10);
// Asks the caller's terminal where its cursor stands; it answers only
// after it has shown everything sent before.
constexpr std::string_view kCursorPositionRequest = "\x1b[6n";

int milliseconds_until(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  // Rounded up, so that a wait never ends just before the moment.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
}

// The stop signals go to the process, so that the thread at work hears them
// (and a wait of its own ends) as at the console: the reader blocks them.
void block_stop_signals_in_this_thread() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal_number : {SIGINT, SIGHUP, SIGTERM}) sigaddset(&signals, signal_number);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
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
  if (settings_.line == DoorLine::kTelnet) write_out(telnet_opening());
  if (pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
  reader_ = std::thread([this] { read_input(); });
}

DoorTerminal::~DoorTerminal() {
  stop_reader();
  for (const int fd : wake_pipe_) {
    if (fd >= 0) close(fd);
  }
  restore_modes();
}

void DoorTerminal::stop_reader() {
  if (!reader_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  if (wake_pipe_[1] >= 0) {
    const ssize_t written = write(wake_pipe_[1], "x", 1);
    (void)written;
  }
  keys_came_.notify_all();
  reader_.join();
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

void DoorTerminal::restore_modes() {
  if (!saved_modes_) return;
  // The line goes back to the BBS's modes only once nothing more is sent.
  tcsetattr(settings_.input_fd, TCSANOW, &*saved_modes_);
  saved_modes_.reset();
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
  std::unique_lock<std::mutex> lock(mutex_);
  Clock::time_point now = Clock::now();
  check_time(now);
  Clock::time_point until = now + std::chrono::milliseconds(std::max(timeout_ms, 0));
  if (timed_out_) until = std::min(until, timed_out_at_ + settings_.goodbye_pause);
  keys_came_.wait_until(lock, until, [this] { return !pending_.empty(); });
  if (!pending_.empty()) {
    const Key key = pending_.front();
    pending_.pop_front();
    return key;
  }
  now = Clock::now();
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

void DoorTerminal::read_input() {
  block_stop_signals_in_this_thread();
  // The decoder is this thread's alone; the lock is held only to hand over
  // what it decoded, so that a flood never keeps the program from its keys.
  std::vector<DoorKeyDecoder::Input> decoded;
  while (!stopping_ && !hung_up_) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (paused_) {
        keys_came_.wait(lock, [this] { return stopping_ || !paused_; });
        continue;
      }
    }
    int wait = kReaderPollMs;
    if (std::optional<Clock::time_point> due = decoder_.deadline()) {
      wait = std::min(wait, milliseconds_until(*due, Clock::now()));
    }
    read_available(wait);
    decoder_.tick(Clock::now());
    decoded.clear();
    while (decoder_.has_input()) decoded.push_back(decoder_.take());
    const std::string replies = decoder_.take_telnet_replies();
    if (!replies.empty() && settings_.line == DoorLine::kTelnet) write_out(replies);
    if (decoded.empty()) continue;
    hand_over(decoded);
  }
}

void DoorTerminal::hand_over(const std::vector<DoorKeyDecoder::Input>& decoded) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const DoorKeyDecoder::Input& input : decoded) {
      if (input.kind == DoorKeyDecoder::Input::Kind::kReport) {
        ++reports_;
        continue;
      }
      last_input_ = Clock::now();  // only the caller's keys are activity
      if (input.kind == DoorKeyDecoder::Input::Kind::kBreak) {
        kill(getpid(), SIGINT);
      } else if (pending_.size() < kTypeAheadKeys) {
        pending_.push_back(input.key);
      }
    }
  }
  keys_came_.notify_all();
}

void DoorTerminal::read_available(int timeout_ms) {
  std::array<pollfd, 2> fds{{{settings_.input_fd, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}}};
  const int ready = poll(fds.data(), wake_pipe_[0] >= 0 ? 2 : 1, timeout_ms);
  std::array<std::uint8_t, 4096> bytes{};
  ssize_t count = 0;
  int error = 0;
  if (fds[1].revents != 0) {
    std::array<char, 64> drained{};
    while (read(wake_pipe_[0], drained.data(), drained.size()) > 0) {
    }
  }
  const bool input_ready = ready > 0 && fds[0].revents != 0;
  if (input_ready && (fds[0].revents & POLLNVAL) == 0) {
    count = read(settings_.input_fd, bytes.data(), bytes.size());
    error = count < 0 ? errno : 0;
  }
  if (!input_ready) return;  // the time passed, a signal came, or a wake
  if (count < 0 && (error == EINTR || error == EAGAIN)) return;
  if (count <= 0) {
    hang_up();  // the end of input, or EIO from a terminal whose line is gone
    return;
  }
  const Clock::time_point now = Clock::now();
  for (ssize_t i = 0; i < count; ++i) decoder_.feed(bytes[static_cast<std::size_t>(i)], now);
}

void DoorTerminal::send(const std::string& bytes) {
  write_out(settings_.line == DoorLine::kTelnet ? telnet_escaped(bytes) : bytes);
}

void DoorTerminal::write_out(const std::string& bytes) {
  const std::lock_guard<std::mutex> lock(output_mutex_);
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
  if (hung_up_.exchange(true)) return;
  keys_came_.notify_all();  // the end's wait for the BBS is over
  kill(getpid(), SIGHUP);
}

void DoorTerminal::discard_typeahead() {
  const std::lock_guard<std::mutex> lock(mutex_);
  pending_.clear();
  if (saved_modes_) tcflush(settings_.input_fd, TCIFLUSH);
}

void DoorTerminal::release() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    paused_ = true;
  }
  if (wake_pipe_[1] >= 0) {
    const ssize_t written = write(wake_pipe_[1], "x", 1);
    (void)written;
  }
  if (saved_modes_) tcsetattr(settings_.input_fd, TCSANOW, &*saved_modes_);
}

void DoorTerminal::reclaim() {
  set_raw_mode();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    paused_ = false;
  }
  keys_came_.notify_all();
  painter_.forget();
  present(cells_, cursor_row_, cursor_column_);
}

void DoorTerminal::shutdown(const CellGrid& cells, int cursor_row, int cursor_column) {
  if (ended_) return;
  present(cells, cursor_row, cursor_column);
  send(painter_.farewell());
  ended_ = true;
  wait_until_read();
  // The reader stops before the line's own modes come back: in line mode a
  // read it had begun would wait for a line end that may never come.
  stop_reader();
  restore_modes();
}

void DoorTerminal::wait_until_read() {
  // A BBS that stops reading when the door ends (WWIV) would lose what is
  // still queued: the door stays until the queue is empty, or for the
  // limit at most.
  if (settings_.stop_signals != nullptr && settings_.stop_signals->termination_requested() != 0) return;
  const Clock::time_point until = Clock::now() + settings_.drain_limit;
  while (!hung_up_ && !output_queue_empty(settings_.output_fd) && Clock::now() < until) {
    std::this_thread::sleep_for(kDrainPoll);
  }
  if (hung_up_ || settings_.line == DoorLine::kTelnet || isatty(settings_.output_fd) == 0) return;
  // A pseudo-terminal's queue reads empty while the BBS may not yet have
  // read a byte of it: the caller's terminal answering a position request
  // shows that the BBS has passed everything on.
  std::unique_lock<std::mutex> lock(mutex_);
  const int reports_before = reports_;
  lock.unlock();
  send(std::string(kCursorPositionRequest));
  lock.lock();
  keys_came_.wait_until(lock, until, [this, reports_before] { return reports_ > reports_before || hung_up_; });
}

}  // namespace dg
