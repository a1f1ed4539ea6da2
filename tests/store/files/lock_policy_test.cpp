// The list's lock waits, their limit and watcher, and its held exclusive
// lock.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/raised_error.h"
#include "platform/step_runner.h"
#include "store/list/phone_list.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/outcomes.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::error_of;
using testing::kAnn;
using testing::kAnnLines;
using testing::MemoryFileSystem;

// Pits a list on an in-memory disk against a second handle to the same file, which stands in for
// another process. The base fixture starts with the lock free and a short wait limit, while the
// derived one starts with the lock already taken and a watcher attached. Failures are told apart
// by number: 24 when a wait reaches its limit, 53 when the file is missing, 55 when a hold is
// asked for twice. After a lock is dropped, a probe through a fresh handle shows whether the list
// still has one.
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
    // The probe gives back what it took, so asking does not change who can lock next.
    if (got) other->unlock();
    return got;
  }

  // Declared before the list that is built on it, so it is also destroyed after that list.
  MemoryFileSystem disk;
  PhoneList list{disk};
  StepsAsOne steps;
};

TEST_F(LockPolicyTest, LockHeldElsewhereRaises24OnceTheLimitHasPassed) {
  auto other = disk.open_for_reading("DGLIST.DAT");
  ASSERT_TRUE(other->try_lock(LockMode::kExclusive));
  // Opening succeeds although the lock is taken; the wait comes with the first look at the data,
  // in list_at_end.
  list.open_list_for_reading();
  EXPECT_EQ(error_of([&] { list.list_at_end(); }), 24);
  list.close_list();
  EXPECT_EQ(error_of([&] { list.append_record(kAnn, steps); }), 24);
  EXPECT_EQ(error_of([&] { list.hold_exclusive_lock(); }), 24);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  EXPECT_FALSE(list.is_open());
}

// Hears the wait; lets the other process's lock go, or throws, at its nth
// hearing.
class ScriptedWatcher final : public LockWaitWatcher {
 public:
  std::function<void(int)> on_call;
  std::vector<std::chrono::milliseconds> heard;
  int overs = 0;

  // The hearing is recorded before on_call runs, so one that throws still counts, and on_call gets
  // numbers starting at 1.
  void still_waiting(std::chrono::milliseconds waited) override {
    heard.push_back(waited);
    if (on_call) on_call(static_cast<int>(heard.size()));
  }
  void wait_over() noexcept override { ++overs; }
};

struct StopRequested {};

class LockWaitTest : public LockPolicyTest {
 protected:
  // Replaces the base set-up without calling it, so the 30 millisecond limit is not set here and a
  // test that needs it sets it itself.
  void SetUp() override {
    disk.set_file("DGLIST.DAT", kAnnLines);
    list.set_lock_wait_watcher(&watcher);
    other = disk.open_for_reading("DGLIST.DAT");
    ASSERT_TRUE(other->try_lock(LockMode::kExclusive));
  }
  void release_other_at(int call) {
    watcher.on_call = [this, call](int n) {
      if (n == call) other->unlock();
    };
  }

  ScriptedWatcher watcher;
  std::unique_ptr<File> other;
};

// Each of the list's locks (a reader's refill, a record's append, the held
// exclusive lock) waits, telling the watcher, until the other lets go.
TEST_F(LockWaitTest, EveryLockWaitsTellingTheWatcherUntilTheOtherLetsGo) {
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"read",
       [&] {
         list.open_list_for_reading();
         EXPECT_EQ(list.read_record(steps), kAnn);
         list.close_list();
       }},
      {"append", [&] { list.append_record(kAnn, steps); }},
      {"hold",
       [&] {
         list.hold_exclusive_lock();
         list.release_exclusive_lock();
       }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    // Clears the counts and the script of the previous pass. The object stays at the same address,
    // so the pointer the list was given in SetUp still holds; the release must be scripted after
    // this.
    watcher = ScriptedWatcher{};
    ASSERT_TRUE(other->try_lock(LockMode::kExclusive));
    release_other_at(3);
    operation();
    // The lock is let go during the third hearing, so the next try succeeds and no fourth follows.
    ASSERT_EQ(watcher.heard.size(), 3u);
    EXPECT_GT(watcher.heard[0].count(), 0);
    EXPECT_LE(watcher.heard[0], watcher.heard[1]);
    EXPECT_LE(watcher.heard[1], watcher.heard[2]);
    EXPECT_EQ(watcher.overs, 1);
  }
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kAnnLines);
}

TEST_F(LockWaitTest, FreeLockIsTakenWithoutAWait) {
  other->unlock();
  list.append_record(kAnn, steps);
  EXPECT_TRUE(watcher.heard.empty());
  EXPECT_EQ(watcher.overs, 0);
}

// A stop request during the wait leaves the operation with nothing
// written and the list closed; the watcher hears that the wait is over.
TEST_F(LockWaitTest, WatcherThatThrowsEndsTheWaitWithNothingWritten) {
  watcher.on_call = [](int n) {
    if (n == 2) throw StopRequested{};
  };
  EXPECT_THROW(list.append_record(kAnn, steps), StopRequested);
  EXPECT_EQ(watcher.overs, 1);
  EXPECT_FALSE(list.is_open());
  // With the other's lock gone, the probe can fail only through a lock the abandoned append left
  // behind.
  other->unlock();
  EXPECT_TRUE(others_can_lock());
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
}

TEST_F(LockWaitTest, LimitStillRaises24AndEndsTheWatchersWait) {
  list.set_lock_wait_limit(std::chrono::milliseconds(30));
  EXPECT_EQ(error_of([&] { list.hold_exclusive_lock(); }), 24);
  EXPECT_FALSE(watcher.heard.empty());
  // The last hearing already reports the full limit, so the watcher is told before error 24 is
  // raised.
  EXPECT_GE(watcher.heard.back(), std::chrono::milliseconds(30));
  EXPECT_EQ(watcher.overs, 1);
}

TEST_F(LockPolicyTest, HeldLockCoversTheListsOwnReadsAndAppends) {
  list.hold_exclusive_lock();
  EXPECT_FALSE(others_can_lock());
  list.open_list_for_reading();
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
  // A failed hold must not create the file it was looking for.
  EXPECT_FALSE(disk.exists("none.dat"));
  list.hold_exclusive_lock();
  EXPECT_EQ(error_of([&] { list.hold_exclusive_lock(); }), 55);
  list.release_exclusive_lock();
  list.release_exclusive_lock();  // nothing held: nothing happens
}

TEST_F(LockPolicyTest, DroppingTheListReleasesItsHold) {
  {
    // A list of its own in an inner scope, so its destructor runs before the second probe.
    PhoneList holder(disk);
    holder.hold_exclusive_lock();
    EXPECT_FALSE(others_can_lock());
  }
  EXPECT_TRUE(others_can_lock());
}

}  // namespace
}  // namespace dg
