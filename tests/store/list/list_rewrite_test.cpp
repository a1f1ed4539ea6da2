// Removing and changing records: every other byte of the list comes through
// as it stood, a failure at any step leaves the old list exactly as it was
// and no temporary file, and nobody else's append is lost to the rename.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/step_runner.h"
#include "store/files/lock_policy.h"
#include "store/list/list_rewrite.h"
#include "store/list/phone_list.h"
#include "store/list/record_writer.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/outcomes.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::error_of;
using testing::FileOperation;
using testing::kAnnLines;
using testing::kBoLines;
using testing::kCyLines;
using testing::kDee;
using testing::kDeeLines;
using testing::MemoryFileSystem;

const std::string kList = kAnnLines + kBoLines + kCyLines;
const std::string kTemporary = "DGLIST.DAT.tmp";

enum class Change { kRemove, kReplaceWithDee };

// Removes (or replaces with Dee's record) every record whose number is number.
ListRewrite::Decide fate_of_number(const std::string& number, Change change) {
  return [number, change](const PhoneRecord& record) {
    if (record.number != number) return RecordFate{};
    if (change == Change::kRemove) return RecordFate{RecordFate::Kind::kRemove, {}};
    return RecordFate{RecordFate::Kind::kReplace, kDee};
  };
}

struct RewriteCase {
  const char* name;
  std::string before;
  const char* number;
  Change change;
  std::string after;
};

const RewriteCase kRewriteCases[] = {
    {"first removed", kList, "5550101234", Change::kRemove, kBoLines + kCyLines},
    {"middle removed", kList, "5550109876", Change::kRemove, kAnnLines + kCyLines},
    {"last removed", kList, "5550105555", Change::kRemove, kAnnLines + kBoLines},
    {"only record removed", kAnnLines, "5550101234", Change::kRemove, ""},
    {"every match removed", kAnnLines + kBoLines + kAnnLines, "5550101234", Change::kRemove, kBoLines},
    {"middle replaced", kList, "5550109876", Change::kReplaceWithDee, kAnnLines + kDeeLines + kCyLines},
    {"last replaced", kList, "5550105555", Change::kReplaceWithDee, kAnnLines + kBoLines + kDeeLines},
    // Neighbours from a DOS machine keep their own bytes: LF alone, quotes,
    // leading blanks, extra line feeds, a record sharing a line by commas.
    {"odd neighbours kept",
     "5550101234\nAnn Lee\n  Quill\n" + kBoLines + "\"555,010,55\"\r\n\"Young, Cy\"\r\n\r\n", "5550109876",
     Change::kRemove, "5550101234\nAnn Lee\n  Quill\n\"555,010,55\"\r\n\"Young, Cy\"\r\n\r\n"},
    {"record with odd line ends removed whole", kAnnLines + "5550109876\n\nBo Tran\r\n\nKite\n\r\n\n" + kCyLines,
     "5550109876", Change::kRemove, kAnnLines + kCyLines},
    {"fields sharing a line", "5550101234,Ann Lee,Quill,5550109876,Bo Tran,Kite\r\n" + kCyLines, "5550101234",
     Change::kRemove, "5550109876,Bo Tran,Kite\r\n" + kCyLines},
    // Whatever follows the end of the data stays after it.
    {"Ctrl-Z and what follows kept",
     kAnnLines + kBoLines +
         "\x1a"
         "junk\r\n\x1a",
     "5550101234", Change::kRemove,
     kBoLines + "\x1a"
                "junk\r\n\x1a"},
    {"record after a Ctrl-Z is not the list's", kAnnLines + "\x1a" + kBoLines, "5550109876", Change::kRemove,
     kAnnLines + "\x1a" + kBoLines},
};

class RewriteCaseTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteCaseTest, CopiesEveryOtherByteAndReadsBackChanged) {
  for (std::size_t cap : {0, 1, 7}) {  // whole reads, and reads cut at every boundary
    MemoryFileSystem disk;
    disk.set_file("DGLIST.DAT", GetParam().before);
    disk.cap_reads(cap);
    {
      ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt);
      rewrite.read(fate_of_number(GetParam().number, GetParam().change));
      rewrite.commit();
    }
    EXPECT_EQ(disk.file("DGLIST.DAT"), GetParam().after) << "reads capped at " << cap;
    EXPECT_FALSE(disk.exists(kTemporary));
    EXPECT_FALSE(disk.locked("DGLIST.DAT"));
  }
}

std::string rewrite_case_name(const ::testing::TestParamInfo<RewriteCase>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Records, RewriteCaseTest, ::testing::ValuesIn(kRewriteCases), rewrite_case_name);

TEST(ListRewriteTest, ReportsEachChangeWithItsPlaceAndTouchesNothingUntilCommitted) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kAnnLines + kBoLines + kAnnLines);
  ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt);
  rewrite.read(fate_of_number("5550101234", Change::kRemove));
  ASSERT_EQ(rewrite.changes().size(), 2u);
  EXPECT_EQ(rewrite.changes()[0].record_number, 1);
  EXPECT_EQ(rewrite.changes()[1].record_number, 3);
  EXPECT_EQ(rewrite.changes()[1].before, (PhoneRecord{"5550101234", "Ann Lee", "Quill"}));
  EXPECT_EQ(rewrite.changes()[1].begin, kAnnLines.size() + kBoLines.size());
  EXPECT_EQ(rewrite.changes()[1].end, 2 * kAnnLines.size() + kBoLines.size());
  EXPECT_TRUE(disk.locked("DGLIST.DAT"));
  EXPECT_FALSE(disk.exists(kTemporary));
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoLines + kAnnLines);
}

TEST(ListRewriteTest, NoMatchWritesNothing) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kList);
  ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt);
  rewrite.read(fate_of_number("0000000000", Change::kRemove));
  rewrite.commit();
  EXPECT_TRUE(rewrite.changes().empty());
  EXPECT_EQ(disk.calls(FileOperation::kCreate), 0);
  EXPECT_EQ(disk.calls(FileOperation::kRename), 0);
}

// A part of a record at the end is no record to change: it stays after the
// records, for the next append to move aside.
TEST(ListRewriteTest, PartOfARecordAtTheEndIsKeptAsItStands) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kAnnLines + kBoLines + "5550109876\r\nBo Tr");
  ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt);
  rewrite.read(fate_of_number("5550101234", Change::kRemove));
  EXPECT_TRUE(rewrite.torn_end());
  EXPECT_EQ(rewrite.record_number(), 3);
  rewrite.commit();
  EXPECT_EQ(disk.file("DGLIST.DAT"), kBoLines + "5550109876\r\nBo Tr");
}

TEST(ListRewriteTest, FailedReadRaisesItsErrorNamingTheRecordAndChangesNothing) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kList);
  disk.cap_reads(kAnnLines.size());
  disk.fail_call(FileOperation::kRead, 2, 72);
  ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt);
  EXPECT_EQ(error_of([&] { rewrite.read(fate_of_number("5550101234", Change::kRemove)); }), 72);
  EXPECT_EQ(rewrite.record_number(), 2);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kList);
}

TEST(ListRewriteTest, MissingListRaises53) {
  MemoryFileSystem disk;
  EXPECT_EQ(error_of([&] { ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt); }), 53);
  EXPECT_FALSE(disk.exists("DGLIST.DAT"));
}

// A list the sysop made read-only is kept from a rewrite as from an
// append, though the folder would let a rename replace it.
TEST(ListRewriteTest, ReadOnlyListRaises75AndStaysAsItWas) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kList);
  disk.fail_call(FileOperation::kOpenForAppending, 1, 75);
  EXPECT_EQ(error_of([&] { ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt); }), 75);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kList);
  EXPECT_FALSE(disk.exists("DGLIST.DAT.tmp"));
  EXPECT_EQ(disk.calls(FileOperation::kCreate), 0);
}

TEST(ListRewriteTest, WaitsNoLongerThanItsLimitForAnotherLock) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kList);
  auto other = disk.open_for_reading("DGLIST.DAT");
  ASSERT_TRUE(other->try_lock(LockMode::kShared));
  EXPECT_EQ(error_of([&] { ListRewrite rewrite(disk, "DGLIST.DAT", std::chrono::milliseconds(20)); }), 24);
}

// A fault at each step of making the new list. Writes: the copy of Ann's
// record, Dee's new lines, the copy of Cy's record.
struct StepFault {
  const char* name;
  FileOperation operation;
  int nth;
  bool list_replaced;  // the fault came after the rename
};

const StepFault kStepFaults[] = {
    {"temporary file not made", FileOperation::kCreate, 1, false},
    {"first copy fails", FileOperation::kWrite, 1, false},
    {"new record fails", FileOperation::kWrite, 2, false},
    {"last copy fails", FileOperation::kWrite, 3, false},
    {"reading the old list fails", FileOperation::kRead, 1, false},
    {"sync fails", FileOperation::kSync, 1, false},
    {"rename fails", FileOperation::kRename, 1, false},
    {"folder sync fails", FileOperation::kSyncDirectory, 1, true},
};

class StepFaultTest : public ::testing::TestWithParam<StepFault> {};

TEST_P(StepFaultTest, ListIsExactlyOldOrNewAndNoTemporaryFileStays) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kList);
  {
    ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt);
    rewrite.read(fate_of_number("5550109876", Change::kReplaceWithDee));
    disk.fail_call(GetParam().operation, GetParam().nth, 61);
    EXPECT_EQ(error_of([&] { rewrite.commit(); }), 61);
    EXPECT_EQ(rewrite.replaced(), GetParam().list_replaced);
  }
  const std::string expected = GetParam().list_replaced ? kAnnLines + kDeeLines + kCyLines : kList;
  EXPECT_EQ(disk.file("DGLIST.DAT"), expected);
  EXPECT_EQ(disk.paths(), std::vector<std::string>{"DGLIST.DAT"});
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
}

std::string step_fault_name(const ::testing::TestParamInfo<StepFault>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryStep, StepFaultTest, ::testing::ValuesIn(kStepFaults), step_fault_name);

TEST(ListRewriteTest, NewListHasTheOldOnesPermissionsOwnerAndGroup) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kList);
  disk.set_access("DGLIST.DAT", {0660, 42, 1000});
  ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt);
  rewrite.read(fate_of_number("5550101234", Change::kRemove));
  rewrite.commit();
  EXPECT_EQ(disk.access_of("DGLIST.DAT").mode, 0660u);
  EXPECT_EQ(disk.access_of("DGLIST.DAT").group, 42u);
  EXPECT_EQ(disk.access_of("DGLIST.DAT").owner, 1000u);
}

TEST(ListRewriteTest, NewListIsSyncedBeforeItIsRenamedIntoPlace) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kList);
  ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt);
  rewrite.read(fate_of_number("5550101234", Change::kRemove));
  rewrite.commit();
  EXPECT_EQ(disk.synced_file("DGLIST.DAT"), kBoLines + kCyLines);
  EXPECT_EQ(disk.calls(FileOperation::kSyncDirectory), 1);
}

// Another process opened the list before the rewrite and takes its lock
// after: its record goes into the new list, not the replaced one.
TEST(ListRewriteTest, AppendOpenedBeforeTheRenameLandsInTheNewList) {
  // Waiting as long as it takes (lock), and within a limit (try_lock).
  for (std::optional<std::chrono::milliseconds> limit :
       {std::optional<std::chrono::milliseconds>(), std::optional(std::chrono::milliseconds(50))}) {
    MemoryFileSystem disk;
    disk.set_file("DGLIST.DAT", kList);
    LockPolicy waits;
    waits.wait_limit = limit;
    std::unique_ptr<File> appender = with_lock_policy(disk.open_for_appending("DGLIST.DAT"), waits,
                                                      {disk, "DGLIST.DAT", ListName::Opening::kAppending});
    {
      ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt);
      rewrite.read(fate_of_number("5550109876", Change::kRemove));
      rewrite.commit();
    }
    RecordWriter writer;
    StepsAsOne steps;
    writer.write(*appender, std::span(&kDee, 1), steps, RecordWriter::EndCheck::kRepair, {});
    writer.release(*appender);
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kCyLines + kDeeLines);
  }
}

// A reader that began before the rename reads the old list to its end, the
// whole of it once; one that has not begun reads the new list.
TEST(ListRewriteTest, ReaderBegunBeforeTheRenameFinishesTheOldList) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kList);
  disk.cap_reads(kAnnLines.size());
  StepsAsOne steps;
  PhoneList begun(disk);
  PhoneList not_begun(disk);
  begun.open_list_for_reading();
  not_begun.open_list_for_reading();
  EXPECT_EQ(begun.read_record(steps).real_name, "Ann Lee");
  {
    ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt);
    rewrite.read(fate_of_number("5550101234", Change::kRemove));
    rewrite.commit();
  }
  EXPECT_EQ(begun.read_record(steps).real_name, "Bo Tran");
  EXPECT_EQ(begun.read_record(steps).real_name, "Cy Dahl");
  EXPECT_TRUE(begun.list_at_end());
  EXPECT_EQ(not_begun.read_record(steps).real_name, "Bo Tran");
}

}  // namespace
}  // namespace dg
