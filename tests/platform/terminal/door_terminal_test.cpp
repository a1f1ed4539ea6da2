#include "platform/linux/terminal/door_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace dg {
namespace {

using namespace std::string_literals;

// A caller's line as a socket pair: the door's end and the caller's.
class DoorLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0); }
  void TearDown() override {
    for (const int fd : ends_) close(fd);
  }

  DoorSettings settings(DoorLine line) const {
    DoorSettings settings;
    settings.line = line;
    settings.input_fd = settings.output_fd = ends_[0];
    settings.idle_limit = std::chrono::milliseconds(0);
    return settings;
  }

  void send(const std::string& bytes) const {
    ASSERT_EQ(write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the caller has received once nothing more comes for a moment.
  std::string received() const {
    std::string bytes;
    pollfd ready{ends_[1], POLLIN, 0};
    while (poll(&ready, 1, 200) > 0) {
      char chunk[4096];
      const ssize_t count = read(ends_[1], chunk, sizeof chunk);
      if (count <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(count));
    }
    return bytes;
  }

  static int keys_waiting(DoorTerminal& terminal) {
    int count = 0;
    while (terminal.read_key(0)) ++count;
    return count;
  }

  int ends_[2] = {-1, -1};
};

TEST_F(DoorLineTest, TypeAheadKeepsAKeyboardsWorthAndDropsTheRest) {
  DoorTerminal terminal(settings(DoorLine::kPassedThrough));
  send(std::string(1000, 'a'));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(keys_waiting(terminal), static_cast<int>(kTypeAheadKeys));
  // Room again once they are read: a key typed now is kept.
  send("b");
  const std::optional<Key> key = terminal.read_key(2000);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, Key::character('b'));
}

TEST_F(DoorLineTest, ACursorReportAndTelnetCommandsAreNoKeys) {
  DoorTerminal terminal(settings(DoorLine::kPassedThrough));
  // The 0x03 of IAC WILL SUPPRESS-GO-AHEAD would be the break: a SIGINT
  // that ends this test's process.
  send("\x1b[24;80R\xff\xfb\x03\xff\xf1z");
  const std::optional<Key> key = terminal.read_key(2000);
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, Key::character('z'));
  EXPECT_EQ(received(), "") << "a door behind a BBS answers no telnet request";
}

TEST_F(DoorLineTest, ATelnetLineOffersEchoAndGoAheadAnswersRequestsAndDoublesIac) {
  DoorTerminal terminal(settings(DoorLine::kTelnet));
  EXPECT_EQ(received(), "\xff\xfb\x01\xff\xfb\x03");
  send("\xff\xfd\x18\xff\xfd\x01"s);      // DO TTYPE, DO ECHO
  EXPECT_EQ(received(), "\xff\xfc\x18");  // WONT TTYPE; ECHO is on already
  CellGrid cells;
  for (CellRow& row : cells) row.fill(Cell{' ', 7, false, 0});
  cells[0][0].ch = 0xFF;  // a glyph whose byte is telnet's IAC
  terminal.present(cells, 1, 2);
  const std::string painted = received();
  EXPECT_NE(painted.find("\xff\xff"), std::string::npos) << painted;
  EXPECT_EQ(painted.find("\xff\xff\xff"), std::string::npos) << painted;
}

}  // namespace
}  // namespace dg
