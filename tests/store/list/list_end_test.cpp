// Where the list's last whole record ends, by its lines and the reading
// rules: checked on hand-made ends.
#include <gtest/gtest.h>

#include <string>

#include "store/list/list_end.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::kAnnLines;
using testing::MemoryFileSystem;

ListEnd end_of(const std::string& bytes) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", bytes);
  auto file = disk.open_for_reading("DGLIST.DAT");
  return find_list_end(*file);
}

struct EndCase {
  const char* name;
  std::string bytes;
  std::size_t whole_end;  // where the last whole record ends
};

const EndCase kEndCases[] = {
    {"empty", "", 0},
    {"whole records", kAnnLines + kAnnLines, 56},
    {"a number alone", kAnnLines + "5550109876\r\n", 28},
    {"cut inside the number", kAnnLines + "55501", 28},
    {"cut before the name's line end", kAnnLines + "5550109876\r\nBo Tr", 28},
    {"cut inside the handle", kAnnLines + "5550109876\r\nBo Tran\r\nKi", 28},
    // A CR ends a field on its own; the LF that never came is not missed.
    {"last LF missing", kAnnLines + "5550109876\r\nBo Tran\r\nKite\r", 54},
    // Line feeds after the CR belong to its line end.
    {"extra line feeds", kAnnLines + "\n\n", 30},
    // An empty line after the last record is an empty number with no more.
    {"extra empty line", kAnnLines + "\r\n", 28},
    {"trailing blanks", kAnnLines + "   ", 28},
    // Commas end fields as line ends do: one line can be a whole record.
    {"commas", "5550101234,Ann Lee,Quill\r\n", 26},
    {"commas, cut after two", "5550101234,Ann Lee,", 0},
    // A quoted field may hold commas and line ends.
    {"quoted line end", "\"555\r\n0101\"\r\nAnn\r\nQuill\r\n", 25},
    // Three whole lines stay, whatever their quotes say.
    {"open quote", kAnnLines + "\"5550109876\r\nBo\r\nKite\r\n", 51},
    // One record a line stays, whatever the line count says.
    {"comma records", "5550101234,Ann,Quill\r\n5550109876,Bo,Kite\r\n", 42},
    // A closed quote ends its field even where the data ends.
    {"closing quote at the end", "5550101234\r\nAnn\r\n\"Quill\"", 24},
    // A field ends when full, with no line end needed.
    {"full last field", "5550101234\r\nAnn\r\n" + std::string(255, 'h'), 272},
    {"full field then more", "5550101234\r\n" + std::string(256, 'n') + "\r\n", 270},
};

TEST(ListEndTest, FindsTheEndOfTheLastWholeRecord) {
  for (const EndCase& c : kEndCases) {
    const ListEnd end = end_of(c.bytes);
    EXPECT_EQ(end.whole_end, c.whole_end) << c.name;
    EXPECT_EQ(end.data_end, c.bytes.size()) << c.name;
    EXPECT_FALSE(end.end_mark) << c.name;
  }
}

TEST(ListEndTest, TheFirstCtrlZEndsTheDataAndIsReported) {
  const ListEnd inside = end_of(kAnnLines + "55501\x1A" + kAnnLines);
  EXPECT_EQ(inside.end_mark, 33u);
  EXPECT_EQ(inside.data_end, 33u);
  EXPECT_EQ(inside.whole_end, 28u);
  const ListEnd after_whole = end_of(kAnnLines + "\x1A\x1A");
  EXPECT_EQ(after_whole.end_mark, 28u);
  EXPECT_FALSE(after_whole.torn());
}

// Going on from a boundary an earlier call gave gives what a scan from the
// first byte gives, also when that boundary owes a line end.
TEST(ListEndTest, GoingOnFromAnEarlierEndAgreesWithAFullScan) {
  const std::string lists[] = {kAnnLines + "\n5550109876\r\nBo", kAnnLines + "5550101234,Ann,Quill\r\nx",
                               "5550101234\r\nAnn\r\nQuill\r" + std::string("\n\n") + kAnnLines,
                               // An LF line end, and the CR and LFs it takes after it.
                               "5550101234\nAnn\nQuill\n\r\n\n5550109876\r\nBo\r\nKite\r\n"};
  for (const std::string& bytes : lists) {
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      MemoryFileSystem disk;
      disk.set_file("L", bytes.substr(0, cut));
      const ListEnd first = find_list_end(*disk.open_for_reading("L"));
      disk.set_file("L", bytes);
      const ListEnd resumed = find_list_end(*disk.open_for_reading("L"), first.boundary);
      const ListEnd full = find_list_end(*disk.open_for_reading("L"));
      EXPECT_EQ(resumed.whole_end, full.whole_end) << ::testing::PrintToString(bytes) << " cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace dg
