#include "platform/linux/process/posix_stop_signals.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace dg {

namespace {

volatile std::sig_atomic_t g_break_marked = 0;
volatile std::sig_atomic_t g_termination_signal = 0;
volatile std::sig_atomic_t g_second_signal_ends_at_once = 0;

termios g_saved_modes{};
bool g_have_saved_modes = false;

// Reset colours, leave keypad-transmit mode and the alternate screen, show
// the cursor, start a fresh line: what endwin would have sent on xterm-like
// terminals, without the help of curses, which is not safe in a handler.
constexpr char kRestoreSequence[] = "\x1b[0m\x1b[?1l\x1b>\x1b[?1049l\x1b[?25h\r\n";
// A BBS caller's terminal has no alternate screen or keypad mode to leave:
// the colours reset, in ANSI-BBS, is all it gets.
constexpr char kCallerResetSequence[] = "\x1b[0m\r\n";

const char* g_crash_words = kRestoreSequence;
std::size_t g_crash_words_size = sizeof kRestoreSequence - 1;

constexpr std::array<int, 2> kTerminationSignals = {SIGHUP, SIGTERM};
constexpr std::array<int, 6> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

struct sigaction g_previous_interrupt {};
std::array<struct sigaction, kTerminationSignals.size()> g_previous_termination{};
std::array<struct sigaction, kCrashSignals.size()> g_previous_crash{};

// Dies of signal_number once the handler returns (it is blocked until then).
void end_at_once(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
}

extern "C" void on_interrupt(int signal_number) {
  if (g_break_marked != 0 && g_second_signal_ends_at_once != 0) end_at_once(signal_number);
  g_break_marked = 1;
}

extern "C" void on_termination(int signal_number) {
  if (g_termination_signal != 0 && g_second_signal_ends_at_once != 0) end_at_once(signal_number);
  g_termination_signal = signal_number;
}

extern "C" void on_crash(int signal_number) {
  // Only async-signal-safe calls: tcsetattr, write, sigaction, raise.
  if (g_have_saved_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
  const ssize_t written = write(STDOUT_FILENO, g_crash_words, g_crash_words_size);
  (void)written;
  end_at_once(signal_number);
}

void install(int signal_number, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, previous);
}

}  // namespace

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

PosixStopSignals::PosixStopSignals(StopSignalOptions options)
    : crash_handlers_installed_(options.restore_terminal_on_crash) {
  g_break_marked = 0;
  g_termination_signal = 0;
  g_second_signal_ends_at_once = options.second_signal_ends_at_once ? 1 : 0;
  install(SIGINT, on_interrupt, SA_RESTART, &g_previous_interrupt);
  for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
    install(kTerminationSignals[i], on_termination, SA_RESTART, &g_previous_termination[i]);
  }
  if (crash_handlers_installed_) install_crash_handlers();
}

void PosixStopSignals::install_crash_handlers() {
  g_have_saved_modes = tcgetattr(STDIN_FILENO, &g_saved_modes) == 0;
  // SA_NODEFER so that the signal raised again inside the handler is
  // delivered at once, with the default action.
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    install(kCrashSignals[i], on_crash, SA_NODEFER, &g_previous_crash[i]);
  }
}

void PosixStopSignals::own_caller_line() {
  g_second_signal_ends_at_once = 0;
  g_crash_words = kCallerResetSequence;
  g_crash_words_size = sizeof kCallerResetSequence - 1;
  if (!crash_handlers_installed_) {
    crash_handlers_installed_ = true;
    install_crash_handlers();
  }
  // The caller's line sends no SIGQUIT while it is raw; once the BBS's
  // modes are back, in the moments before the exit, a 0x1C the caller
  // types must not end the door as a crash. Ignored until the process
  // ends, the destructor included.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGQUIT, &ignore, nullptr);
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    if (kCrashSignals[i] == SIGQUIT) g_previous_crash[i] = ignore;
  }
}

PosixStopSignals::~PosixStopSignals() {
  sigaction(SIGINT, &g_previous_interrupt, nullptr);
  for (std::size_t i = 0; i < kTerminationSignals.size(); ++i) {
    sigaction(kTerminationSignals[i], &g_previous_termination[i], nullptr);
  }
  if (!crash_handlers_installed_) return;
  for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
    sigaction(kCrashSignals[i], &g_previous_crash[i], nullptr);
  }
}

bool PosixStopSignals::break_marked() { return g_break_marked != 0; }

int PosixStopSignals::termination_requested() { return g_termination_signal; }

bool PosixStopSignals::any_request() { return (g_break_marked | g_termination_signal) != 0; }

}  // namespace dg
