// The list's lock wait limit and its held exclusive lock.
#include <gtest/gtest.h>

#include <functional>

#include "platform/step_runner.h"
#include "platform/raised_error.h"
#include "store/phone_list.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/outcomes.h"

namespace dg {
namespace {

using testing::error_of;
using testing::MemoryFileSystem;

const PhoneRecord kAnn{"5550101234", "Ann Lee", "Quill"};
const std::string kAnnLines = "5550101234\r\nAnn Lee\r\nQuill\r\n";

// Checks how the phone list waits for its file's lock, when it gives up, and what its own
// exclusive hold covers. The tests run on an in-memory disk, where a second handle on the same
// file plays the other process and its lock stands in the list's way. Tests on this fixture give
// the list a 30 ms limit. The derived fixture starts with the lock already taken elsewhere and a
// scripted watcher registered, so that the release, or an exception, comes from inside the wait.
class LockPolicyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.set_file("DGLIST.DAT", kAnnLines);
    list.set_lock_wait_limit(std::chrono::milliseconds(30));
  }
  // Whether some other process could take the exclusive lock now.
  bool others_can_lock() {
    auto other = disk.open_for_reading("DGLIST.DAT");
    bool got = other->try_lock(LockMode::kExclusive);
    // Gives back what the probe took, or the probe itself would stand in the way of the list's
    // next lock.
    if (got) other->unlock();
    return got;
  }

  // Must stay declared before list, which is constructed from it and destroyed first.
  MemoryFileSystem disk;
  PhoneList list{disk};
  StepsAsOne steps;
};

TEST_F(LockPolicyTest, LockHeldElsewhereRaises24OnceTheLimitHasPassed) {
  auto other = disk.open_for_reading("DGLIST.DAT");
  ASSERT_TRUE(other->try_lock(LockMode::kExclusive));
  // Opening takes no lock, so it succeeds here; the wait and its error 24 come with list_at_end.
  list.open_list_for_reading();
  EXPECT_EQ(error_of([&] { list.list_at_end(); }), 24);
  list.close_list();
  EXPECT_EQ(error_of([&] { list.append_record(kAnn, steps); }), 24);
  EXPECT_EQ(error_of([&] { list.hold_exclusive_lock(); }), 24);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  EXPECT_FALSE(list.is_open());
}

TEST_F(LockPolicyTest, HeldLockCoversTheListsOwnReadsAndAppends) {
  list.hold_exclusive_lock();
  EXPECT_FALSE(others_can_lock());
  list.open_list_for_reading();
  // If the hold blocked the list's own read, this would raise 24 after 30 ms.
  EXPECT_EQ(list.read_record(steps), kAnn);
  EXPECT_TRUE(list.list_at_end());
  list.close_list();
  list.append_record(kAnn, steps);
  EXPECT_FALSE(others_can_lock()) << "the append's own unlock must not end the hold";
  list.release_exclusive_lock();
  EXPECT_TRUE(others_can_lock());
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kAnnLines);
}

TEST_F(LockPolicyTest, HoldNeedsAnExistingListAndIsTakenOnce) {
  PhoneList missing = PhoneList::at_path(disk, "none.dat");
  EXPECT_EQ(error_of([&] { missing.hold_exclusive_lock(); }), 53);
  EXPECT_FALSE(disk.exists("none.dat"));
  list.hold_exclusive_lock();
  // A second hold raises 55 at once instead of waiting on the list's own lock until 24.
  EXPECT_EQ(error_of([&] { list.hold_exclusive_lock(); }), 55);
  list.release_exclusive_lock();
  list.release_exclusive_lock();  // nothing held: nothing happens
}

TEST_F(LockPolicyTest, DroppingTheListReleasesItsHold) {
  {
    // Nothing calls release_exclusive_lock here, so only the end of this scope can free the lock.
    PhoneList holder(disk);
    holder.hold_exclusive_lock();
    EXPECT_FALSE(others_can_lock());
  }
  EXPECT_TRUE(others_can_lock());
}

}  // namespace
}  // namespace dg
