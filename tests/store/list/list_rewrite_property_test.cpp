// Removing or replacing any one record of a list with the line ends,
// quotes, blanks and commas a DOS list may hold: the list then reads back as
// every other record, in order, unchanged.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/step_runner.h"
#include "store/list/list_rewrite.h"
#include "store/list/phone_list.h"
#include "tests/fakes/memory_file_system.h"

namespace dg {
namespace {

using testing::MemoryFileSystem;

std::vector<PhoneRecord> records_of(const std::string& bytes) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", bytes);
  PhoneList list(disk);
  StepsAsOne steps;
  std::vector<PhoneRecord> records;
  list.open_list_for_reading();
  while (!list.list_at_end()) records.push_back(list.read_record(steps));
  return records;
}

// One field's text and what ends it, as lists written by other means have them.
std::string random_field(std::mt19937& random, int index) {
  static const char* const kTexts[] = {"Ann Lee", "  Bo", "\"Tran, Bo\"", "x", "5550101234"};
  static const char* const kEnds[] = {"\r\n", "\n", "\r", "\n\r", "\r\n\n", ","};
  std::string text = kTexts[random() % 5];
  if (index == 0) text = "555" + std::to_string(1000000 + random() % 9000000);  // never empty
  return text + kEnds[random() % 6];
}

TEST(ListRewritePropertyTest, ChangingAnyRecordLeavesEveryOtherAsItRead) {
  const PhoneRecord dee{"5550107777", "Dee Ray", "Moth"};
  std::mt19937 random(1234);
  int checked = 0;
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    const int count = 1 + static_cast<int>(random() % 5);
    for (int r = 0; r < count; ++r) {
      for (int f = 0; f < 3; ++f) bytes += random_field(random, f);
    }
    std::vector<PhoneRecord> before;
    try {
      before = records_of(bytes);
    } catch (const RaisedError&) {
      continue;  // a list that does not read is not this test's
    }
    const std::size_t gone = random() % before.size();
    const bool replacing = round % 2 == 1;
    std::size_t index = 0;
    MemoryFileSystem disk;
    disk.set_file("DGLIST.DAT", bytes);
    {
      ListRewrite rewrite(disk, "DGLIST.DAT", std::nullopt);
      rewrite.read([&](const PhoneRecord&) {
        if (index++ != gone) return RecordFate{};
        return replacing ? RecordFate{RecordFate::Kind::kReplace, dee} : RecordFate{RecordFate::Kind::kRemove, {}};
      });
      rewrite.commit();
    }
    std::vector<PhoneRecord> expected = before;
    if (replacing) {
      expected[gone] = dee;
    } else {
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(gone));
    }
    EXPECT_EQ(records_of(disk.file("DGLIST.DAT")), expected)
        << ::testing::PrintToString(bytes) << " record " << gone << (replacing ? " replaced" : " removed");
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace dg
