// The real terminal adapter in a pseudo-terminal: what it sends for a
// present, the keys it makes of what the terminal sends, and the last
// screen. The adapter runs in a child with the pty as its terminal; after
// each step the child writes a report to the terminal as an APC string
// (which terminals ignore), so the parent reads exactly the bytes that step
// sent, in order.
#include "platform/linux/terminal/ncurses_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace dg {
namespace {

constexpr int kGuardMs = 5000;  // only so that a broken adapter cannot hang the test

CellGrid grid_with(char ch, int row, int column) {
  CellGrid cells{};
  cells[row - 1][column - 1] = Cell{static_cast<std::uint8_t>(ch), 14, false, 1};
  return cells;
}

constexpr const char* kReportStart = "\x1b_";
constexpr const char* kReportEnd = "\x1b\\";

void report(const std::string& what) {
  const std::string text = kReportStart + what + kReportEnd;
  if (write(STDOUT_FILENO, text.data(), text.size()) < 0) _exit(3);
}

// The child: one step per line the parent asks for.
[[noreturn]] void run_child() {
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("TERMINFO");
  NcursesTerminal terminal;
  const CellGrid first = grid_with('A', 1, 1);
  terminal.present(first, 1, 2);
  report("presented");
  terminal.present(first, 1, 2);
  report("presented again");
  terminal.present(grid_with('Z', 10, 10), 10, 11);
  report("one cell changed");
  for (int keys = 0; keys < 5;) {
    if (std::optional<Key> key = terminal.read_key(50)) {
      report((key->two_part ? "scan " : "char ") + std::to_string(key->code));
      ++keys;
    }
  }
  terminal.shutdown(grid_with('Z', 10, 10), 10, 11);
  report("shut down");
  _exit(0);
}

class PtyChild {
 public:
  PtyChild() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&pty_, nullptr, nullptr, &size);
    if (pid_ == 0) run_child();
  }
  ~PtyChild() {
    close(pty_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

  // The next report, and every byte the step sent before it.
  std::pair<std::string, std::string> next_step() {
    for (;;) {
      const std::size_t start = received_.find(kReportStart);
      const std::size_t end = start == std::string::npos ? start : received_.find(kReportEnd, start);
      if (end != std::string::npos) {
        std::pair<std::string, std::string> step{received_.substr(start + 2, end - start - 2),
                                                 received_.substr(0, start)};
        received_.erase(0, end + 2);
        return step;
      }
      if (!read_more()) return {"(nothing more)", received_};
    }
  }

  void send(const std::string& bytes) {
    ASSERT_EQ(write(pty_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

 private:
  static bool wait_readable(int fd, int timeout_ms = kGuardMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) > 0;
  }
  bool read_more() {
    char buffer[4096];
    if (!wait_readable(pty_)) return false;
    const ssize_t n = read(pty_, buffer, sizeof buffer);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int pty_ = -1;
  std::string received_;
};

TEST(NcursesTerminal, PaintsLazilyDecodesKeysAndKeepsTheLastScreen) {
  PtyChild child;
  auto [step, sent] = child.next_step();
  ASSERT_EQ(step, "presented");
  EXPECT_NE(sent.find("\x1b[?1049h"), std::string::npos) << "the alternate screen";
  EXPECT_NE(sent.find('A'), std::string::npos);

  std::tie(step, sent) = child.next_step();
  ASSERT_EQ(step, "presented again");
  EXPECT_EQ(sent, "") << "an unchanged model sends nothing";

  std::tie(step, sent) = child.next_step();
  ASSERT_EQ(step, "one cell changed");
  EXPECT_NE(sent.find('Z'), std::string::npos);
  EXPECT_LT(sent.size(), 80u) << "only the changed cells go out: " << sent.size() << " bytes";

  // Left in keypad mode, Alt-a, a sequence the entry does not name, q, Ctrl-\.
  child.send("\x1bOD");
  EXPECT_EQ(child.next_step().first, "scan 75");
  child.send(
      "\x1b"
      "a");
  EXPECT_EQ(child.next_step().first, "scan 30");
  child.send("\x1b[99~");
  EXPECT_EQ(child.next_step().first, "scan 0");
  child.send("q");
  EXPECT_EQ(child.next_step().first, "char 113");
  // Ctrl-\ is a key like any other Ctrl key, not the terminal's quit signal.
  child.send("\x1c");
  EXPECT_EQ(child.next_step().first, "char 28");

  std::tie(step, sent) = child.next_step();
  ASSERT_EQ(step, "shut down");
  const std::size_t left = sent.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos) << "back to the normal screen";
  const std::string last_screen = sent.substr(left);
  // In xterm-256color's own sequences: sgr0, then setaf 11 and setab 4.
  EXPECT_NE(last_screen.find("\x1b(B\x1b[m\x1b[93m\x1b[44mZ"), std::string::npos)
      << "the last screen, in its colours";
}

}  // namespace
}  // namespace dg
