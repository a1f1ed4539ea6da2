#include "platform/linux/printing/pipe_printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "platform/linux/calls/errno_mapping.h"
#include "platform/linux/calls/posix_calls.h"
#include "platform/linux/printing/fd_output.h"
#include "platform/raised_error.h"

extern char** environ;

namespace dg {

namespace {

constexpr std::chrono::milliseconds kExitPoll{10};
// How long a command that is given up has to end before it is killed.
constexpr std::chrono::milliseconds kStopGrace{1000};

// The spawn's settings: standard input from the pipe, output to /dev/null,
// a process group of its own, default signal handling and mask.
class SpawnSettings {
 public:
  explicit SpawnSettings(int read_end) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_adddup2(&actions_, read_end, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_init(&attributes_);
    sigset_t no_signals;
    sigemptyset(&no_signals);
    sigset_t all_signals;
    sigfillset(&all_signals);
    posix_spawnattr_setsigmask(&attributes_, &no_signals);
    posix_spawnattr_setsigdefault(&attributes_, &all_signals);
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Bytes written to the pipe that its reader has not taken.
std::size_t unread_in(int pipe_end) {
  int unread = 0;
  if (::ioctl(pipe_end, FIONREAD, &unread) != 0 || unread < 0) return 0;
  return static_cast<std::size_t>(unread);
}

// How much of the run's last bytes is kept: all a pipe can hold (64 KiB
// unless it was made larger), and the line before.
std::size_t recent_bytes_kept(int pipe_end) {
  const int capacity = ::fcntl(pipe_end, F_GETPIPE_SZ);
  return static_cast<std::size_t>(capacity > 0 ? capacity : 65536) + 2 * kPrinterChunk;
}

int error_for_exit(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  return error_number::kDeviceIO;  // could not run (126, 127), failed, or was killed
}

}  // namespace

PipePrinter::PipePrinter(std::string command_line, std::chrono::milliseconds timeout, StopSignals* stops)
    : command_line_(std::move(command_line)), timeout_(timeout), stops_(stops) {}

// A run still open here has been given up (the View abandoned, the
// program ending): its command is stopped rather than left to print a part.
PipePrinter::~PipePrinter() {
  close_pipe();
  forget_unfinished_run();
}

// A run whose command did not end in time has been given up: it is reaped
// if it has ended by now, and else stopped with its whole process group
// (whatever it started too), so that nothing is left printing or waiting.
void PipePrinter::forget_unfinished_run() { stop_command(); }

// The command's process group is asked to stop, then made to, so that
// this wait has an end too.
void PipePrinter::stop_command() noexcept {
  if (command_ <= 0) return;
  int status = 0;
  if (::waitpid(command_, &status, WNOHANG) == 0) {
    ::kill(-command_, SIGTERM);
    const PrinterWait grace(kStopGrace, nullptr);
    while (::waitpid(command_, &status, WNOHANG) == 0 && !grace.over()) grace.pause(kExitPoll);
    if (::waitpid(command_, &status, WNOHANG) == 0) {
      ::kill(-command_, SIGKILL);
      retry_interrupted([&] { return ::waitpid(command_, &status, 0); });
    }
  }
  ::kill(-command_, SIGKILL);  // what the command started and left behind in its group
  command_ = -1;
}

void PipePrinter::start_command() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw printer_error(errno, destination());
  OwnedDescriptor command_end(ends[0]);
  OwnedDescriptor our_end(ends[1]);
  const char* argv[] = {"/bin/sh", "-c", command_line_.c_str(), nullptr};
  pid_t child = -1;
  int spawn_error = 0;
  {
    SpawnSettings settings(command_end.get());
    spawn_error = posix_spawn(&child, "/bin/sh", settings.actions(), settings.attributes(),
                              const_cast<char* const*>(argv), environ);
  }
  command_end.reset();
  if (spawn_error != 0) throw printer_error(spawn_error, destination());
  fcntl(our_end.get(), F_SETFL, fcntl(our_end.get(), F_GETFL) | O_NONBLOCK);
  pipe_fd_ = std::move(our_end);
  command_ = child;
  ended_status_ = -1;
  recent_.clear();
  held_.insert(0, replay_);
  replay_.clear();
}

void PipePrinter::close_pipe() { pipe_fd_.reset(); }

// The run is ended, its command stopped.
void PipePrinter::give_up_run(int errno_value) {
  keep_unread_for_next_run();
  close_pipe();
  stop_command();
  throw printer_error(errno_value, destination());
}

void PipePrinter::keep_unread_for_next_run() {
  const std::size_t unread = std::min(unread_in(pipe_fd_.get()), recent_.size());
  std::size_t from = recent_.size() - unread;
  const std::size_t line_end = from == 0 ? std::string::npos : recent_.rfind('\n', from - 1);
  from = line_end == std::string::npos ? 0 : line_end + 1;
  replay_ = recent_.substr(from) + held_;
  held_.clear();
  recent_.clear();
}

void PipePrinter::write_held() {
  std::size_t written = 0;
  const int failure =
      write_all_to_pipe(pipe_fd_.get(), held_.data(), held_.size(), written, PrinterWait(timeout_, stops_));
  recent_.append(held_, 0, written);
  // Cut back now and then, not at every line: each cut moves what stays.
  const std::size_t kept = recent_bytes_kept(pipe_fd_.get());
  if (recent_.size() > 2 * kept) recent_.erase(0, recent_.size() - kept);
  held_.erase(0, written);
  if (failure == ETIMEDOUT) throw printer_error(failure, destination());
  if (failure != 0) give_up_run(failure);  // the command has gone: this run is over
}

bool PipePrinter::wait_until_read() {
  std::size_t unread = unread_in(pipe_fd_.get());
  auto wait = std::make_unique<PrinterWait>(timeout_, stops_);
  while (unread != 0) {
    int status = 0;
    if (::waitpid(command_, &status, WNOHANG) == command_) {
      ended_status_ = status;
      return unread_in(pipe_fd_.get()) == 0;
    }
    if (wait->over()) return true;  // the wait for its end says so
    wait->pause(kExitPoll);
    const std::size_t now_unread = unread_in(pipe_fd_.get());
    if (now_unread < unread) wait = std::make_unique<PrinterWait>(timeout_, stops_);  // it is reading
    unread = now_unread;
  }
  return true;
}

void PipePrinter::send(std::uint8_t character) {
  if (!pipe_fd_.valid()) {
    forget_unfinished_run();
    start_command();
  }
  held_.push_back(static_cast<char>(character));
  if (character != '\n' && held_.size() < kPrinterChunk) return;
  try {
    write_held();
  } catch (const RaisedError& error) {
    // This character failed: it is sent again.
    if (error.number() == error_number::kDeviceTimeout) held_.pop_back();
    if (error.number() != error_number::kDeviceTimeout && !replay_.empty()) replay_.pop_back();
    throw;
  }
}

int PipePrinter::wait_for_command() {
  if (ended_status_ >= 0) {
    command_ = -1;
    return error_for_exit(std::exchange(ended_status_, -1));
  }
  const PrinterWait wait(timeout_, stops_);
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(command_, &status, WNOHANG);
    if (ended == command_) {
      command_ = -1;
      return error_for_exit(status);
    }
    if (ended < 0 && errno != EINTR) {
      command_ = -1;
      return error_number::kDeviceIO;
    }
    if (wait.over()) return error_number::kDeviceTimeout;
    wait.pause(kExitPoll);
  }
}

void PipePrinter::end_job() {
  if (!pipe_fd_.valid() && !replay_.empty()) {
    forget_unfinished_run();
    start_command();  // a run that ended short, started again where it stopped
  }
  if (pipe_fd_.valid()) {
    if (!held_.empty()) write_held();
    if (!wait_until_read()) {
      keep_unread_for_next_run();
      close_pipe();
      command_ = -1;
      ended_status_ = -1;
      throw printer_error(EPIPE, destination());
    }
    close_pipe();
  }
  if (command_ <= 0) return;
  if (const int error = wait_for_command()) throw RaisedError(error, 0, destination());
}

}  // namespace dg
