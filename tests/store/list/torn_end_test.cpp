// An append into a list that ends inside a record (a writer was killed in
// the middle) first moves that part to DGLIST.BAD and cuts it off, so the
// new record is read back; a Ctrl-Z with data after it refuses the append.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/raised_error.h"
#include "store/list/field_reader.h"
#include "store/list/phone_list.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/scripted_steps.h"
#include "tests/fakes/side_file_parts.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::kAnn;
using testing::kAnnLines;
using testing::kBo;
using testing::kBoLines;
using testing::MemoryFileSystem;
using testing::only_part;
using testing::ScriptedSteps;
using testing::side_file_parts;

class TornEndTest : public ::testing::Test {
 protected:
  std::vector<PhoneRecord> read_whole_list() {
    PhoneList reader(disk);
    reader.open_list_for_reading();
    std::vector<PhoneRecord> records;
    while (!reader.list_at_end()) records.push_back(reader.read_record(steps));
    reader.close_list();
    return records;
  }

  MemoryFileSystem disk;
  PhoneList list{disk};
  ScriptedSteps steps;
};

TEST_F(TornEndTest, APartOfARecordAtTheEndIsMovedAsideBeforeTheAppend) {
  struct Case {
    const char* name;
    std::string fragment;  // after Ann's record
  };
  const Case cases[] = {
      {"number cut short", "55501"},
      {"number alone", "5550109876\r\n"},
      // Completed, its handle's quote would run to the end: not a record.
      {"handle unquoted to the end", "5550109876\r\nBo Tran\r\n\"Ki"},
      {"real name without its line end", "5550109876\r\nBo Tran"},
      {"an empty line", "\r\n"},
      // Ctrl-Z marks at the very end go first, as ever; then the part.
      {"part then marks", "5550109876\r\nBo\x1A\x1A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fresh;
    PhoneList on_fresh(fresh);
    fresh.set_file("DGLIST.DAT", kAnnLines + c.fragment);
    const PhoneList::AppendReport report = on_fresh.append_record(kBo, steps);
    std::string kept = c.fragment;
    while (!kept.empty() && kept.back() == '\x1A') kept.pop_back();
    EXPECT_EQ(fresh.file("DGLIST.DAT"), kAnnLines + kBoLines);
    EXPECT_EQ(only_part(fresh.file("DGLIST.BAD")), kept);
    EXPECT_EQ(fresh.synced_file("DGLIST.BAD"), fresh.file("DGLIST.BAD"));
    ASSERT_TRUE(report.repair);
    EXPECT_EQ(report.repair->offset, kAnnLines.size());
    EXPECT_EQ(report.repair->length, kept.size());
  }
}

// The tail is judged by its lines: only what follows the last whole
// record's third line end moves, told as lines and bytes; an earlier
// record's quote or comma keeps every line that ends in CR LF.
TEST_F(TornEndTest, OnlyTheLinesShortOfAWholeRecordMove) {
  const std::string quoted = "5550105555\r\nCy Dahl\r\n\"Ace\r\n";  // as a DOS tool stored it
  const std::string comma = "5550105555\r\nLee, Ann\r\nOwl\r\n";
  struct Case {
    const char* name;
    std::string list;
    std::string moved;  // nothing: the list stays as it is
    const char* words;  // the notice, for a part moved
  };
  const Case cases[] = {
      {"unclosed quote", kAnnLines + quoted + kAnnLines + kAnnLines, "", ""},
      {"unclosed quote, one record", quoted, "", ""},
      {"comma in a name", kAnnLines + comma + kAnnLines, "", ""},
      {"quote then a torn tail", kAnnLines + quoted + "5550109876\r\nBo Tr", "5550109876\r\nBo Tr",
       "2 lines (17 bytes) of an unfinished record"},
      {"torn tail alone", kAnnLines + kAnnLines + "555010", "555010", "1 line (6 bytes) of an unfinished record"},
      {"two whole lines alone", kAnnLines + "5550109876\r\nBo Tran\r\n", "5550109876\r\nBo Tran\r\n",
       "2 lines (21 bytes) of an unfinished record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fresh;
    PhoneList on_fresh(fresh);
    fresh.set_file("DGLIST.DAT", c.list);
    const PhoneList::AppendReport report = on_fresh.append_record(kBo, steps);
    const std::string kept = c.list.substr(0, c.list.size() - c.moved.size());
    EXPECT_EQ(fresh.file("DGLIST.DAT"), kept + kBoLines);
    if (c.moved.empty()) {
      EXPECT_FALSE(report.repair);
      EXPECT_FALSE(fresh.exists("DGLIST.BAD"));
      continue;
    }
    EXPECT_EQ(only_part(fresh.file("DGLIST.BAD")), c.moved);
    ASSERT_TRUE(report.repair);
    EXPECT_EQ(unfinished_record_words(*report.repair), c.words);
  }
}

// A list saved by an editor that drops the last line end: the record is
// whole but for it, and keeps its place with CR LF added.
TEST_F(TornEndTest, ALastRecordLackingOnlyItsLineEndGetsItAndStays) {
  struct Case {
    const char* name;
    std::string last;  // after Ann's record
  };
  const Case cases[] = {
      {"three lines", "5550109876\r\nBo Tran\r\nKite"},
      {"LF line ends", "5550109876\nBo Tran\nKite"},
      {"one line of commas", "5550109876,Bo Tran,Kite"},
      {"a handle of spaces", "5550109876\r\nBo Tran\r\n  Kite  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fresh;
    PhoneList on_fresh(fresh);
    fresh.set_file("DGLIST.DAT", kAnnLines + c.last);
    const PhoneList::AppendReport report = on_fresh.append_record(kBo, steps);
    EXPECT_EQ(fresh.file("DGLIST.DAT"), kAnnLines + c.last + "\r\n" + kBoLines);
    EXPECT_FALSE(fresh.exists("DGLIST.BAD"));
    ASSERT_TRUE(report.repair);
    EXPECT_EQ(report.repair->kind, EndRepair::Kind::kLineEndAdded);
    EXPECT_EQ(report.repair->offset, kAnnLines.size());
  }
}

// A writer killed after keeping the part and before cutting it leaves the
// list as it was: the next finds the same part and keeps it only once.
// Another part, or the same bytes at another size of the list, is kept.
TEST_F(TornEndTest, APartKeptBeforeACrashIsNotKeptTwice) {
  disk.set_file("DGLIST.DAT", kAnnLines + "555");
  {
    PhoneList first(disk);
    disk.fail_call(FileOperation::kTruncate, 1, 72);  // as if killed before the cut
    ScriptedSteps give_up(0);
    EXPECT_THROW(first.append_record(kBo, give_up), CommandAbandoned);
  }
  ASSERT_EQ(disk.file("DGLIST.DAT"), kAnnLines + "555");
  const std::string kept_once = disk.file("DGLIST.BAD");
  EXPECT_EQ(kept_once.substr(0, kept_once.find("\r\n")),
            "-- part of a record cut from DGLIST.DAT (device 1, inode 1) of 31 bytes: 3 bytes from offset 28 --");
  PhoneList second(disk);
  second.append_record(kBo, steps);
  EXPECT_EQ(disk.file("DGLIST.BAD"), kept_once);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoLines);
  disk.set_file("DGLIST.DAT", disk.file("DGLIST.DAT") + "555");
  second.append_record(kBo, steps);
  EXPECT_EQ(side_file_parts(disk.file("DGLIST.BAD")), (std::vector<std::string>{"555", "555"}));
}

TEST_F(TornEndTest, AWholeListIsLeftAsItIsAndNoSideFileIsMade) {
  disk.set_file("DGLIST.DAT", kAnnLines);
  EXPECT_FALSE(list.append_record(kBo, steps).repair);
  EXPECT_EQ(disk.paths(), std::vector<std::string>{"DGLIST.DAT"});
  EXPECT_EQ(read_whole_list(), (std::vector<PhoneRecord>{kAnn, kBo}));
}

// An earlier rescue is kept: the side file is appended to, in any case of
// its name, beside the list that --list names.
TEST_F(TornEndTest, TheSideFileIsAppendedToBesideTheList) {
  disk.set_file("bbs/nodes.dat", kAnnLines + "555");
  disk.set_file("bbs/dglist.bad", "old");
  PhoneList named = PhoneList::at_path(disk, "bbs/nodes.dat");
  named.append_record(kBo, steps);
  EXPECT_EQ(side_file_parts(disk.file("bbs/dglist.bad")), (std::vector<std::string>{"old", "555"}));
  EXPECT_EQ(disk.file("bbs/nodes.dat"), kAnnLines + kBoLines);
  EXPECT_FALSE(disk.exists("DGLIST.BAD"));
}

// The part is kept before it is cut: a side file that cannot be written
// leaves the list as it was, and the retry mends it.
TEST_F(TornEndTest, ASideFileThatCannotBeWrittenCutsNothing) {
  disk.set_file("DGLIST.DAT", kAnnLines + "555");
  disk.fail_call(FileOperation::kOpenForAppending, 2, 75);  // the list opens, the side file not
  ScriptedSteps retry_once(1);
  retry_once.before_retry([&] { EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + "555"); });
  list.append_record(kBo, retry_once);
  EXPECT_EQ(retry_once.errors(), std::vector<int>{75});
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoLines);
  EXPECT_EQ(only_part(disk.file("DGLIST.BAD")), "555");
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
}

TEST_F(TornEndTest, ACtrlZWithDataAfterItRefusesTheAppend) {
  const std::string bytes = kAnnLines + "\x1A" + kBoLines;
  disk.set_file("DGLIST.DAT", bytes);
  StepsAsOne once;
  try {
    list.append_record(kBo, once);
    FAIL() << "stored after an end mark";
  } catch (const DataAfterEndMark& refused) {
    EXPECT_EQ(refused.number(), error_number::kBadFileMode);
    EXPECT_EQ(refused.mark_offset(), kAnnLines.size());
  }
  EXPECT_EQ(disk.file("DGLIST.DAT"), bytes);
  EXPECT_FALSE(disk.exists("DGLIST.BAD"));
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
  EXPECT_FALSE(list.is_open());
}

// Readers only read: a torn list stays as it is until something is added.
TEST_F(TornEndTest, ReadingATornListChangesNothing) {
  disk.set_file("DGLIST.DAT", kAnnLines + "555");
  EXPECT_THROW(read_whole_list(), CommandAbandoned);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + "555");
  EXPECT_FALSE(disk.exists("DGLIST.BAD"));
}

// Appends after the first go on from where the last one ended, so a long
// import does not read the whole list for every record; what another
// writer left after that point is still found and mended.
TEST_F(TornEndTest, LaterAppendsReadOnlyFromTheirOwnLastRecord) {
  std::string long_list;
  // Longer than four read buffers: the whole list takes more than four reads.
  while (long_list.size() <= 4 * FieldReader::kBufferSize) long_list += kAnnLines;
  disk.set_file("DGLIST.DAT", long_list);
  list.append_record(kBo, steps);
  const int reads_for_the_first = disk.calls(FileOperation::kRead);
  list.append_record(kBo, steps);
  const int reads_for_the_second = disk.calls(FileOperation::kRead) - reads_for_the_first;
  EXPECT_GT(reads_for_the_first, 4);
  EXPECT_LE(reads_for_the_second, 3);  // the last mark, the last record, the new one

  disk.set_file("DGLIST.DAT", disk.file("DGLIST.DAT") + "5550");  // another writer killed
  list.append_record(kBo, steps);
  EXPECT_EQ(only_part(disk.file("DGLIST.BAD")), "5550");
  EXPECT_EQ(disk.file("DGLIST.DAT"), long_list + kBoLines + kBoLines + kBoLines);
}

// A list replaced meanwhile (shorter, or other bytes where the last record
// was) is read from its first byte again.
TEST_F(TornEndTest, AReplacedListIsReadFromTheStartAgain) {
  disk.set_file("DGLIST.DAT", kAnnLines + kAnnLines);
  list.append_record(kBo, steps);
  disk.set_file("DGLIST.DAT", kAnnLines + "5550101234\r\nAnn\r\nQ\r\n" + std::string(40, 'x'));
  list.append_record(kBo, steps);
  EXPECT_EQ(only_part(disk.file("DGLIST.BAD")), std::string(40, 'x'));
}

// A list renamed over the old one is another file, even where it holds
// the same bytes at the same place as this writer's last record: read from
// its first byte (here the last record is two lines and a part).
TEST_F(TornEndTest, AListRenamedOverTheOldOneIsReadFromTheStart) {
  disk.set_file("DGLIST.DAT", kAnnLines + kAnnLines);
  list.append_record(kBo, steps);
  const std::string part = "\"" + std::string(27, 'q') + "\r\n5550109876\r\nBo";
  disk.set_file("new.dat", kAnnLines + part);
  disk.rename("new.dat", "DGLIST.DAT");
  list.append_record(kBo, steps);
  EXPECT_EQ(only_part(disk.file("DGLIST.BAD")), part);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoLines);
}

// A read as repaired after this list's own append looks at the end from
// that append on when the file still holds it there; a part another
// writer left after it, or a list renamed over it, is still seen.
TEST_F(TornEndTest, AReadAsRepairedAfterAnOwnAppendStillSeesAPartLeftSince) {
  struct Case {
    const char* name;
    bool renamed_over;
  };
  for (const Case& c : {Case{"part appended after", false}, Case{"list renamed over", true}}) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    PhoneList own(files);
    files.set_file("DGLIST.DAT", kAnnLines + kAnnLines);
    own.append_record(kBo, steps);
    if (c.renamed_over) {
      // Read from where the own append ended, this would be one whole
      // record; from the first byte it is a record and a line.
      const std::size_t own_end = files.file("DGLIST.DAT").size();
      files.set_file("new.dat", std::string(own_end - 2, 'x') + "\r\n" + kBoLines);
      files.rename("new.dat", "DGLIST.DAT");
    } else {
      files.set_file("DGLIST.DAT", files.file("DGLIST.DAT") + "5550109876\r\nBo");
    }
    const std::string stored = files.file("DGLIST.DAT");
    own.open_list_for_reading(PhoneList::ReadAs::kRepaired);
    std::vector<std::string> numbers;
    while (!own.list_at_end()) numbers.push_back(own.read_record(steps).number);
    own.close_list();
    EXPECT_EQ(numbers.size(), c.renamed_over ? 1U : 3U);
    EXPECT_EQ(files.file("DGLIST.DAT"), stored);
  }
}

// A full disk on the write and then EIO on every cut-back leaves part of
// the record behind once the file is closed; the next append mends it.
TEST_F(TornEndTest, APartLeftByAFailedCutBackIsMendedByTheNextAppend) {
  disk.set_file("DGLIST.DAT", kAnnLines);
  disk.fail_call(FileOperation::kWrite, 1, 61, 16);
  disk.fail_call(FileOperation::kTruncate, 1, 72);  // the cut-back
  disk.fail_call(FileOperation::kTruncate, 2, 72);  // the abandon's
  ScriptedSteps give_up(0);
  EXPECT_THROW(list.append_record(kBo, give_up), CommandAbandoned);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoLines.substr(0, 16));
  PhoneList next(disk);
  EXPECT_TRUE(next.append_record(kBo, steps).repair);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + kBoLines);
  EXPECT_EQ(only_part(disk.file("DGLIST.BAD")), kBoLines.substr(0, 16));
}

}  // namespace
}  // namespace dg
