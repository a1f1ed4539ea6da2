// The Linux host: the environment, the user, and the terminal's name as
// tty(1) gives it.
#include "platform/linux/process/posix_host.h"

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace dg {
namespace {

TEST(PosixHostTest, ReadsTheEnvironment) {
  PosixHost host;
  ::setenv("DIALGUARD_HOST_TEST", "node 7", 1);
  EXPECT_EQ(host.variable("DIALGUARD_HOST_TEST"), "node 7");
  ::unsetenv("DIALGUARD_HOST_TEST");
  EXPECT_FALSE(host.variable("DIALGUARD_HOST_TEST"));
  EXPECT_FALSE(host.user_name().empty());
}

// With standard input on a pseudo-terminal the name is its own, less /dev/.
TEST(PosixHostTest, TerminalNameIsTheTtysLessDev) {
  int master = -1;
  int slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  const int saved[] = {::dup(STDIN_FILENO), ::dup(STDOUT_FILENO), ::dup(STDERR_FILENO)};
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(slave, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  const std::string shown = PosixHost().terminal_name();
  ::dup2(null, STDIN_FILENO);
  const std::string none = PosixHost().terminal_name();
  for (int i = 0; i < 3; ++i) {
    ::dup2(saved[i], i);
    ::close(saved[i]);
  }
  ::close(null);
  ::close(slave);
  ::close(master);
  EXPECT_EQ("/dev/" + shown, name);
  EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace dg
