// Appends keep the list's bytes exactly the records' lines. One record is
// one append; a batch too large for what is left of the file's page is made
// whole by a new file holding the list and the batch, put in place, so a
// kill or a failure at any step leaves the old list or the new one.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "errors/error_trap.h"
#include "store/files/lock_policy.h"
#include "store/list/phone_list.h"
#include "store/list/record_writer.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/scripted_steps.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::kAnn;
using testing::kAnnLines;
using testing::kCy;
using testing::kCyLines;
using testing::MemoryFileSystem;
using testing::ScriptedSteps;

std::vector<PhoneRecord> numbered_records(int count, int first) {
  std::vector<PhoneRecord> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    records.push_back({"555" + std::to_string(2000000 + first + i),
                       std::string(static_cast<std::size_t>((first + i) % 37), 'n'), "H" + std::to_string(i)});
  }
  return records;
}

// A list of a little more than one page, so that a batch of 200 records
// cannot fit in what is left of the second.
std::string list_past_a_page() {
  std::string bytes;
  while (bytes.size() < 5000) bytes += kAnnLines;
  return bytes;
}

class BatchAppendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.set_file("DGLIST.DAT", before);
    disk.set_access("DGLIST.DAT", FileAccess{0640, 77, 12});
    disk.watch_unlocks([this](const std::string&, const std::string& bytes) { seen_at_unlock.push_back(bytes); });
  }

  const std::string before = list_past_a_page();
  const std::vector<PhoneRecord> batch = numbered_records(200, 0);
  const std::string after = before + stored_lines(batch);
  MemoryFileSystem disk;
  PhoneList list{disk};
  std::vector<std::string> seen_at_unlock;
};

TEST_F(BatchAppendTest, ALargeBatchReplacesTheListWithItsBytesAndTheRecordsKeepingItsAccess) {
  const std::optional<FileIdentity> old_file = disk.identity_of("DGLIST.DAT");
  ScriptedSteps steps;
  list.append_records(batch, steps);
  EXPECT_EQ(disk.file("DGLIST.DAT"), after);
  EXPECT_EQ(disk.synced_file("DGLIST.DAT"), after);
  EXPECT_NE(disk.identity_of("DGLIST.DAT"), old_file);
  const FileAccess access = disk.access_of("DGLIST.DAT");
  EXPECT_EQ(access.mode, 0640u);
  EXPECT_EQ(access.group, 77u);
  EXPECT_EQ(disk.paths(), std::vector<std::string>{"DGLIST.DAT"});
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
}

// A writer that opened the list before the replacement checks, once it
// holds the lock, that its file is still the list's, and appends to the new
// one: nothing goes where nobody reads.
TEST_F(BatchAppendTest, AWriterThatOpenedTheListBeforeAppendsToTheNewFile) {
  LockPolicy policy;
  std::unique_ptr<File> early = with_lock_policy(disk.open_for_appending("DGLIST.DAT"), policy,
                                                 {disk, "DGLIST.DAT", ListName::Opening::kAppending});
  ScriptedSteps steps;
  list.append_records(batch, steps);
  early->lock(LockMode::kExclusive);
  early->write(kCyLines.data(), kCyLines.size());
  early->unlock();
  early->close();
  EXPECT_EQ(disk.file("DGLIST.DAT"), after + kCyLines);
}

// A list with a second name would keep its old bytes under that name once
// the new file is renamed in: a batch is refused before anything changes;
// a single record still goes on with one append.
TEST_F(BatchAppendTest, ABatchOnAListWithAHardLinkIsRefusedAndChangesNothing) {
  disk.set_links("DGLIST.DAT", 2);
  ScriptedSteps steps;
  EXPECT_THROW(list.append_records(batch, steps), CommandAbandoned);
  EXPECT_EQ(steps.errors(), std::vector<int>{75});
  EXPECT_EQ(disk.file("DGLIST.DAT"), before);
  list.append_record(kCy, steps);
  EXPECT_EQ(disk.file("DGLIST.DAT"), before + kCyLines);
}

// A batch that fits in what is left of the file's page is one append, which
// a kill cannot cut: the list stays the same file.
TEST_F(BatchAppendTest, ABatchWithinThePageIsOneAppendToTheSameFile) {
  disk.set_file("DGLIST.DAT", kAnnLines);
  const std::optional<FileIdentity> old_file = disk.identity_of("DGLIST.DAT");
  const std::vector<PhoneRecord> small = numbered_records(5, 0);
  ScriptedSteps steps;
  list.append_records(small, steps);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored_lines(small));
  EXPECT_EQ(disk.identity_of("DGLIST.DAT"), old_file);
}

// Every append, one record or many, small or large, adds exactly the
// records' lines: no byte more, whatever page boundary they cross.
TEST(Appends, RecordsAppendedOneAtATimeAndInBatchesAreExactlyTheirLines) {
  MemoryFileSystem disk;
  PhoneList list(disk);
  ScriptedSteps steps;
  std::string expected;
  int next = 0;
  for (int i = 0; i < 300; ++i, ++next) {  // about 9 pages, one record at a time
    const PhoneRecord record = numbered_records(1, next).front();
    list.append_record(record, steps);
    expected += stored_lines(std::span(&record, 1));
  }
  ASSERT_EQ(disk.file("DGLIST.DAT"), expected);
  for (const int size : {2, 7, 150, 1, 400, 3}) {
    const std::vector<PhoneRecord> records = numbered_records(size, next);
    next += size;
    list.append_records(records, steps);
    expected += stored_lines(records);
    EXPECT_EQ(disk.file("DGLIST.DAT"), expected) << "after a batch of " << size;
  }
  EXPECT_EQ(disk.paths(), std::vector<std::string>{"DGLIST.DAT"});
}

// A batch appended after a list whose end the writer must repair first: the
// part goes aside and the new list holds the whole records and the batch.
TEST(Appends, ABatchAfterATornEndHoldsTheWholeRecordsAndTheBatch) {
  MemoryFileSystem disk;
  const std::string whole = list_past_a_page();
  disk.set_file("DGLIST.DAT", whole + "5550104444\r\nHalf a na");
  PhoneList list(disk);
  const std::vector<PhoneRecord> batch = numbered_records(200, 0);
  ScriptedSteps steps;
  list.append_records(batch, steps);
  EXPECT_EQ(disk.file("DGLIST.DAT"), whole + stored_lines(batch));
  EXPECT_NE(disk.file("DGLIST.BAD").find("5550104444\r\nHalf a na"), std::string::npos);
}

struct ReplacementFault {
  const char* name;
  FileOperation operation;
  int nth;
  int error;
  std::size_t bytes_through;
  bool batch_kept_when_abandoned;  // in place already: the folder's sync failed
};

// The new file's writes are the copy of the list (one, as the list is
// small) and then the batch.
const ReplacementFault kReplacementFaults[] = {
    {"new file refused", FileOperation::kCreate, 1, 61, 0, false},
    {"list read fails", FileOperation::kRead, 1, 57, 0, false},
    {"copy cut short", FileOperation::kWrite, 1, 61, 1000, false},
    {"batch cut short", FileOperation::kWrite, 2, 61, 77, false},
    {"new file's sync fails", FileOperation::kSync, 1, 72, 0, false},
    {"rename fails", FileOperation::kRename, 1, 75, 0, false},
    {"folder's sync fails", FileOperation::kSyncDirectory, 1, 72, 0, true},
};

class ReplacementFaultTest : public BatchAppendTest, public ::testing::WithParamInterface<ReplacementFault> {
 protected:
  void inject() {
    const ReplacementFault& fault = GetParam();
    disk.fail_call(fault.operation, fault.nth, fault.error, fault.bytes_through);
  }
  // Whenever the writer let its lock go, the list was the old one or the
  // new one.
  void expect_whole_at_every_unlock() {
    for (const std::string& bytes : seen_at_unlock) {
      EXPECT_TRUE(bytes == before || bytes == after) << "unlocked at " << bytes.size() << " bytes";
    }
  }
};

TEST_P(ReplacementFaultTest, AbandonLeavesTheListAsItWasAndNoOtherFile) {
  inject();
  ScriptedSteps steps(0);
  EXPECT_THROW(list.append_records(batch, steps), CommandAbandoned);
  EXPECT_EQ(steps.errors(), std::vector<int>{GetParam().error});
  EXPECT_EQ(disk.file("DGLIST.DAT"), GetParam().batch_kept_when_abandoned ? after : before);
  EXPECT_EQ(disk.paths(), std::vector<std::string>{"DGLIST.DAT"});
  EXPECT_FALSE(list.is_open());
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
  expect_whole_at_every_unlock();
}

TEST_P(ReplacementFaultTest, RetryStoresTheBatchExactlyOnce) {
  inject();
  ScriptedSteps steps(1);
  list.append_records(batch, steps);
  EXPECT_EQ(steps.errors(), std::vector<int>{GetParam().error});
  EXPECT_EQ(disk.file("DGLIST.DAT"), after);
  EXPECT_EQ(disk.synced_file("DGLIST.DAT"), after);
  EXPECT_EQ(disk.paths(), std::vector<std::string>{"DGLIST.DAT"});
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
  expect_whole_at_every_unlock();
}

std::string fault_name(const ::testing::TestParamInfo<ReplacementFault>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryStep, ReplacementFaultTest, ::testing::ValuesIn(kReplacementFaults), fault_name);

}  // namespace
}  // namespace dg
