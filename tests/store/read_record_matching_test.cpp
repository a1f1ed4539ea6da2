#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/phone_list.h"
#include "tests/fakes/memory_file_system.h"

namespace dg {
namespace {

using testing::MemoryFileSystem;

// What a scan for one number sees: for every record, whether it matches,
// and the matching records whole.
struct ScanResult {
  std::vector<bool> matches;
  std::vector<PhoneRecord> found;
};

ScanResult scan_for(const std::string& bytes, const std::string& number, std::size_t read_cap) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", bytes);
  disk.cap_reads(read_cap);
  PhoneList list(disk);
  StepsAsOne steps;
  list.open_list_for_reading();
  ScanResult result;
  PhoneRecord record;
  while (!list.list_at_end()) {
    const bool same = list.read_record_matching(record, number, steps);
    result.matches.push_back(same);
    if (same) result.found.push_back(record);
  }
  return result;
}

const std::string kList =
    "5550101234\r\nAnn Lee\r\nQuill\r\n"
    "555-010-12\r\nBo Tran\r\nKite\r\n"
    "5550101234\r\n\"Lee, Ann\"\r\n\r\n"   // the same number again, a quoted name, no handle
    " 5550101234\r\nCy\r\nOwl\r\n"         // leading blanks are skipped by the reading rules
    "5550101235\r\nDee\r\nZero\r\n";

TEST(ReadRecordMatching, AnswersAsTheNumberMatchRuleAndFillsOnlyMatches) {
  // Whole records in the buffer take the fast path; a cap of one byte per
  // read makes every record cross a refill and take the field-by-field path.
  for (std::size_t read_cap : {0u, 1u, 7u}) {
    SCOPED_TRACE("read cap " + std::to_string(read_cap));
    const ScanResult result = scan_for(kList, "5550101234", read_cap);
    EXPECT_EQ(result.matches, (std::vector<bool>{true, false, true, true, false}));
    ASSERT_EQ(result.found.size(), 3u);
    EXPECT_EQ(result.found[0], (PhoneRecord{"5550101234", "Ann Lee", "Quill"}));
    EXPECT_EQ(result.found[1], (PhoneRecord{"5550101234", "Lee, Ann", ""}));
    EXPECT_EQ(result.found[2], (PhoneRecord{"5550101234", "Cy", "Owl"}));
  }
}

TEST(ReadRecordMatching, LetterCaseAndLengthCount) {
  const std::string list = "ABCdef1234\r\na\r\nb\r\nabcdef1234\r\nc\r\nd\r\n";
  EXPECT_EQ(scan_for(list, "abcdef1234", 0).matches, (std::vector<bool>{false, true}));
  EXPECT_EQ(scan_for(list, "abcdef123", 0).matches, (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace dg
