// Who holds a lock, read from /proc/locks: granted locks on the file's
// device and inode only, each process once.
#include "platform/linux/files/lock_holders.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace dg {
namespace {

// The sample lines differ from the wanted lock in one respect each. Inode 12345 begins with 1234,
// so a match on the leading digits alone would wrongly tell 4712.
TEST(LockHolders, GrantedLocksOnTheFileAreTold) {
  const std::string locks =
      "1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF\n"
      "1: -> FLOCK  ADVISORY  WRITE 4800 08:01:1234 0 EOF\n"  // waiting, not holding
      "2: FLOCK  ADVISORY  READ  4712 08:01:12345 0 EOF\n"    // another inode
      "3: POSIX  ADVISORY  READ  4713 08:02:1234 0 EOF\n"     // another device
      "4: FLOCK  ADVISORY  READ  4714 08:01:1234 0 EOF\n"
      "5: OFDLCK ADVISORY  READ  4711 08:01:1234 0 EOF\n"
      "6: POSIX  ADVISORY  WRITE 4715 103:01:1234 0 EOF\n";
  // Process 4711 holds two locks on the file, a FLOCK and an OFDLCK, yet is told once, at the
  // place of its first line.
  EXPECT_EQ(lock_holder_pids(locks, ::makedev(8, 1), 1234), (std::vector<long>{4711, 4714}));
  // The device numbers in the text are hexadecimal: 103 is major 259, and read as decimal it would
  // miss 4715.
  EXPECT_EQ(lock_holder_pids(locks, ::makedev(0x103, 1), 1234), std::vector<long>{4715});
  EXPECT_TRUE(lock_holder_pids("", ::makedev(8, 1), 1234).empty());
}

// This checks the parsing against the running kernel's own text. The descriptor stays open until
// that text is read, because closing it gives up the lock.
TEST(LockHolders, ThisProcessIsFoundHoldingItsOwnLock) {
  char name[] = "/tmp/dialguard-lock-XXXXXX";
  const int descriptor = ::mkstemp(name);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::flock(descriptor, LOCK_EX), 0);
  struct stat info;
  ASSERT_EQ(::fstat(descriptor, &info), 0);
  std::ifstream proc("/proc/locks");
  const std::string text((std::istreambuf_iterator<char>(proc)), std::istreambuf_iterator<char>());
  EXPECT_EQ(lock_holder_pids(text, info.st_dev, info.st_ino), std::vector<long>{::getpid()});
  ::close(descriptor);
  std::remove(name);
}

}  // namespace
}  // namespace dg
