// Opening, naming, closing and the bytes written of the phone list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/raised_error.h"
#include "store/list/phone_list.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/outcomes.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/scripted_steps.h"

namespace dg {
namespace {

using testing::error_of;
using testing::FileOperation;
using testing::kAnn;
using testing::kAnnLines;
using testing::kBo;
using testing::kBoLines;
using testing::MemoryFileSystem;
using testing::ScriptedSteps;

class PhoneListTest : public ::testing::Test {
 protected:
  std::vector<PhoneRecord> read_whole_list() {
    list.open_list_for_reading();
    std::vector<PhoneRecord> records;
    while (!list.list_at_end()) records.push_back(list.read_record(steps));
    list.close_list();
    return records;
  }

  MemoryFileSystem disk;
  PhoneList list{disk};
  ScriptedSteps steps;
};

TEST_F(PhoneListTest, OpeningAMissingListRaises53) {
  EXPECT_EQ(error_of([&] { list.open_list_for_reading(); }), 53);
  EXPECT_FALSE(list.is_open());
}

TEST_F(PhoneListTest, ReadingAListNotOpenForReadingRaises54) {
  std::string field;
  EXPECT_EQ(error_of([&] { list.list_at_end(); }), 54);
  EXPECT_EQ(error_of([&] { list.read_field(field); }), 54);
  list.append_record(kAnn, steps);  // opened and closed again for writing
  EXPECT_EQ(error_of([&] { list.list_at_end(); }), 54);
  EXPECT_THROW(list.read_record(steps), CommandAbandoned);
  EXPECT_EQ(steps.errors(), std::vector<int>{54});
}

// The check comes before the file system is asked anything, so it holds
// even when the file has gone meanwhile; the open list is not disturbed.
TEST_F(PhoneListTest, OpeningWhileOpenRaises55) {
  disk.set_file("DGLIST.DAT", kAnnLines);
  list.open_list_for_reading();
  disk.remove("DGLIST.DAT");
  const int requests = disk.requests();
  EXPECT_EQ(error_of([&] { list.open_list_for_reading(); }), 55);
  EXPECT_THROW(list.append_record(kBo, steps), CommandAbandoned);
  EXPECT_EQ(steps.errors(), (std::vector<int>{55}));
  EXPECT_EQ(disk.requests(), requests);
  EXPECT_FALSE(disk.exists("DGLIST.DAT"));
  ASSERT_TRUE(list.is_open());
  EXPECT_EQ(list.read_record(steps), kAnn);
  EXPECT_TRUE(list.list_at_end());
}

TEST_F(PhoneListTest, ClosingTwiceRaisesNothing) {
  list.close_list();
  disk.set_file("DGLIST.DAT", kAnnLines);
  list.open_list_for_reading();
  list.close_list();
  list.close_list();
  EXPECT_FALSE(list.is_open());
  EXPECT_EQ(read_whole_list(), std::vector<PhoneRecord>{kAnn});
}

TEST_F(PhoneListTest, AppendToAMissingListCreatesItWithOneRecord) {
  list.append_record(kAnn, steps);
  EXPECT_EQ(disk.paths(), std::vector<std::string>{"DGLIST.DAT"});
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  EXPECT_FALSE(list.is_open());
}

// Init then Add: exactly the lines as typed with CR LF, one write per
// record (a crash leaves all of it or none), nothing after the last line,
// all of it synced and unlocked.
TEST_F(PhoneListTest, WritesTheWorkedExampleByteForByte) {
  list.append_record(kAnn, steps);
  list.append_record(kBo, steps);
  const std::string bytes = disk.file("DGLIST.DAT");
  EXPECT_EQ(bytes, kAnnLines + kBoLines);
  EXPECT_EQ(bytes.size(), 55u);
  EXPECT_EQ(disk.calls(FileOperation::kWrite), 2);
  EXPECT_EQ(disk.synced_file("DGLIST.DAT"), bytes);
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
  EXPECT_FALSE(list.is_open());
  EXPECT_EQ(read_whole_list(), (std::vector<PhoneRecord>{kAnn, kBo}));
}

TEST_F(PhoneListTest, EmptyFieldsAreWrittenAsALineEndAlone) {
  list.append_record(PhoneRecord{"5550101234", "", ""}, steps);
  EXPECT_EQ(disk.file("DGLIST.DAT"), "5550101234\r\n\r\n\r\n");
}

// The list is the directory's DGLIST.DAT in any letter case, the exact
// spelling first; a new list is DGLIST.DAT.
TEST_F(PhoneListTest, FindsTheListInAnyLetterCase) {
  EXPECT_EQ(list.path(), "DGLIST.DAT");
  disk.set_file("DgList.Dat", kAnnLines);
  EXPECT_EQ(list.path(), "DgList.Dat");
  EXPECT_EQ(read_whole_list(), std::vector<PhoneRecord>{kAnn});
  list.append_record(kBo, steps);
  EXPECT_EQ(disk.paths(), std::vector<std::string>{"DgList.Dat"});
  EXPECT_EQ(disk.file("DgList.Dat"), kAnnLines + kBoLines);
  disk.set_file("DGLIST.DAT", kBoLines);
  EXPECT_EQ(list.path(), "DGLIST.DAT");
}

TEST_F(PhoneListTest, ListInAnotherDirectory) {
  disk.set_file("bbs/dglist.dat", kAnnLines);
  disk.set_file("dglist.dat", kBoLines);
  PhoneList elsewhere(disk, "bbs");
  EXPECT_EQ(elsewhere.path(), "bbs/dglist.dat");
  elsewhere.append_record(kBo, steps);
  EXPECT_EQ(disk.file("bbs/dglist.dat"), kAnnLines + kBoLines);
}

TEST_F(PhoneListTest, AtPathNamesTheFileExactly) {
  disk.set_file("lists/MY.DAT", kAnnLines);
  PhoneList other_case = PhoneList::at_path(disk, "lists/my.dat");
  EXPECT_EQ(error_of([&] { other_case.open_list_for_reading(); }), 53);
  PhoneList exact = PhoneList::at_path(disk, "lists/MY.DAT");
  exact.append_record(kBo, steps);
  EXPECT_EQ(disk.file("lists/MY.DAT"), kAnnLines + kBoLines);
  EXPECT_FALSE(disk.exists("lists/my.dat"));
}

// Ctrl-Z marks that a DOS program left at the very end are cut off before
// a record is appended, so the new record is read back; a Ctrl-Z further
// inside the list is left as it stands, with everything after it.
TEST_F(PhoneListTest, AppendCutsOffCtrlZMarksAtTheEndOnly) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    std::vector<PhoneRecord> read_back;
  };
  const Case cases[] = {
      // One mark at the end, as DOS editors leave it.
      {"one mark", kAnnLines + "\x1A", kAnnLines + kBoLines, {kAnn, kBo}},
      // Several marks: all go.
      {"three marks", kAnnLines + "\x1A\x1A\x1A", kAnnLines + kBoLines, {kAnn, kBo}},
      // A list that is nothing but a mark becomes the one new record.
      {"only a mark", "\x1A", kBoLines, {kBo}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    disk.set_file("DGLIST.DAT", c.before);
    list.append_record(kBo, steps);
    EXPECT_EQ(disk.file("DGLIST.DAT"), c.after);
    EXPECT_EQ(read_whole_list(), c.read_back);
  }
}

// A moved list carries its open file and reading position with it; the
// emptied one can still be destroyed.
TEST_F(PhoneListTest, MovedListKeepsItsPlace) {
  disk.set_file("DGLIST.DAT", kAnnLines + kBoLines);
  PhoneList reading(disk);
  reading.open_list_for_reading();
  EXPECT_EQ(reading.read_record(steps), kAnn);
  PhoneList moved(std::move(reading));
  EXPECT_EQ(moved.read_record(steps), kBo);
  EXPECT_TRUE(moved.list_at_end());
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// An append to phone lists only names the first record of another shape,
// counted from the list's first record, also when another writer put it
// after this list's own last append; nothing is written.
TEST(PhoneListsOnlyTest, AnAppendNamesTheFirstOddRecordFromTheTop) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", testing::kAnnLines);
  PhoneList list(disk);
  list.set_appends_to_phone_lists_only(true);
  testing::ScriptedSteps steps;
  list.append_record(testing::kBo, steps);
  const std::string odd = testing::kAnnLines + testing::kBoLines + testing::stored("555-010", "Cy", "Owl");
  disk.set_file("DGLIST.DAT", odd);  // another writer's, after this list's last record
  struct EachStepOnce final : StepRunner {
    void run_step(const std::function<void()>& step) override { step(); }
  } once;
  std::uint64_t record = 0;
  std::string number;
  try {
    list.append_record(testing::kBo, once);
  } catch (const NotAPhoneList& refused) {
    record = refused.record();
    number = refused.number();
  }
  EXPECT_EQ(record, 3u);
  EXPECT_EQ(number, "555-010");
  EXPECT_EQ(disk.file("DGLIST.DAT"), odd);
}

}  // namespace
}  // namespace dg
