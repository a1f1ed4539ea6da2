// A descriptor is closed exactly once: a second close of the same number
// would close whatever file reused it.
#include "platform/linux/calls/owned_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace dg {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(OwnedDescriptorTest, ClosesWhenItsOwnerGoesAndAMoveHandsItOnOnce) {
  int number = -1;
  {
    OwnedDescriptor first(open_null());
    number = first.get();
    ASSERT_TRUE(is_open(number));
    OwnedDescriptor second(std::move(first));
    EXPECT_FALSE(first.valid());  // NOLINT(bugprone-use-after-move): what a move leaves
    {
      OwnedDescriptor third;
      third = std::move(second);
      EXPECT_EQ(third.get(), number);
    }
    EXPECT_FALSE(is_open(number));
    // The number reused by another file stays that file's when the
    // moved-from owners go.
    const int reused = open_null();
    ASSERT_EQ(reused, number);
  }
  EXPECT_TRUE(is_open(number));
  ::close(number);
}

TEST(OwnedDescriptorTest, CloseAnswersTheErrorAndLeavesNothingToCloseAgain) {
  OwnedDescriptor none;
  EXPECT_EQ(none.close(), 0);
  OwnedDescriptor held(open_null());
  const int number = held.get();
  EXPECT_EQ(held.close(), 0);
  EXPECT_FALSE(held.valid());
  EXPECT_FALSE(is_open(number));
  OwnedDescriptor stale(number);  // already closed: close reports EBADF
  errno = 0;
  EXPECT_EQ(stale.close(), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(OwnedDescriptorTest, ReleaseGivesItUpOpen) {
  int number = -1;
  {
    OwnedDescriptor held(open_null());
    number = held.release();
  }
  EXPECT_TRUE(is_open(number));
  ::close(number);
}

}  // namespace
}  // namespace dg
