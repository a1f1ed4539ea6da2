// A fatal signal stops a write to a regular file only between pages of the
// file, so no record may lie half on each side of a page boundary: one
// that would begins the next page, after line feeds that the reading rules
// skip, and each write lies within one page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/step_runner.h"
#include "store/list_end.h"
#include "store/phone_list.h"
#include "store/record_writer.h"
#include "tests/fakes/memory_file_system.h"

namespace dg {
namespace {

TEST(PagePieces, ARecordThatWouldCrossAPageBoundaryBeginsTheNextPage) {
  struct Case {
    const char* name;
    std::uint64_t start;
    std::vector<std::size_t> record_ends;
    LineEndBefore before;
    std::size_t line_feeds_added;
    std::vector<std::size_t> pieces;
  };
  // Pages of 100 bytes, to keep the cases short.
  const Case cases[] = {
      {"all in one page", 0, {30, 60, 90}, LineEndBefore::kYes, 0, {90}},
      {"ends exactly at the page's end", 0, {50, 100, 130}, LineEndBefore::kYes, 0, {100, 130}},
      {"the third moves to the next page", 0, {40, 80, 120}, LineEndBefore::kYes, 20, {100, 140}},
      {"the first moves, after the file's line end", 90, {30}, LineEndBefore::kYes, 10, {10, 40}},
      {"the first crosses alone after no line end", 90, {30, 60}, LineEndBefore::kNo, 0, {30, 60}},
      {"a record longer than a page crosses alone", 50, {20, 170, 190}, LineEndBefore::kYes, 0, {20, 170, 190}},
      {"none", 0, {}, LineEndBefore::kYes, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string records(c.record_ends.empty() ? 0 : c.record_ends.back(), 'r');
    const PageLayout layout = lay_out_in_pages(c.start, records, c.record_ends, c.before, 100);
    EXPECT_EQ(layout.bytes.size(), records.size() + c.line_feeds_added);
    EXPECT_EQ(std::count(layout.bytes.begin(), layout.bytes.end(), '\n'),
              static_cast<std::ptrdiff_t>(c.line_feeds_added));
    EXPECT_EQ(layout.piece_ends, c.pieces);
  }
}

// Every write the writer makes, where it lands in the file.
class WriteRecordingFile final : public File {
 public:
  std::size_t read(char*, std::size_t) override { return 0; }
  void write(const char* data, std::size_t size) override {
    writes.emplace_back(bytes.size(), size);
    bytes.append(data, size);
  }
  std::uint64_t size() override { return bytes.size(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (offset >= bytes.size()) return 0;
    return bytes.copy(buffer, size, offset);
  }
  void truncate(std::uint64_t length) override { bytes.resize(length); }
  void sync() override {}
  void lock(LockMode) override {}
  bool try_lock(LockMode) override { return true; }
  void unlock() override {}
  void close() override {}

  std::string bytes;
  std::vector<std::pair<std::size_t, std::size_t>> writes;  // offset, length
};

TEST(PagePieces, ABatchIsWrittenSoThatNoWriteCutAtAPageBoundaryTearsARecord) {
  std::vector<PhoneRecord> batch;
  batch.reserve(300);
  for (int i = 0; i < 300; ++i) {
    batch.push_back(
        {"55501" + std::to_string(10000 + i), std::string(static_cast<std::size_t>(i % 90), 'n'), "H"});
  }
  WriteRecordingFile file;
  file.bytes = "5550101234\r\nAnn Lee\r\nQuill\r\n";
  const std::string before = file.bytes;
  RecordWriter writer;
  StepsAsOne steps;
  writer.write(file, batch, steps, RecordWriter::EndCheck::kRepair, [](const CutPart&) {});
  ASSERT_GT(file.writes.size(), 3u);
  // Every write lies within one page, so a write the kernel cuts between
  // pages is cut between writes...
  for (const auto& [offset, length] : file.writes) {
    EXPECT_EQ(offset / 4096, (offset + length - 1) / 4096) << offset;
  }
  // ...and every piece ends at a record's end or at line feeds after one.
  std::string without_fill = file.bytes;
  std::size_t at = 0;
  for (const auto& [offset, length] : file.writes) {
    const char last = file.bytes[offset + length - 1];
    EXPECT_EQ(last, '\n') << offset;
  }
  // Read back by the reading rules, the list is the records and nothing else.
  for (std::size_t lf = 0; (lf = without_fill.find("\r\n\n", at)) != std::string::npos;) {
    std::size_t end = lf + 2;
    while (end < without_fill.size() && without_fill[end] == '\n') ++end;
    without_fill.erase(lf + 2, end - lf - 2);
    at = lf + 2;
  }
  EXPECT_EQ(without_fill, before + stored_lines(batch));
}

// The line feeds are the reading rules' own: the list reads back as the
// records appended, one at a time or in a batch, whatever the page.
TEST(PagePieces, AListFilledWithLineFeedsReadsBackAsItsRecords) {
  testing::MemoryFileSystem disk;
  PhoneList list(disk);
  StepsAsOne steps;
  std::vector<PhoneRecord> expected;
  for (int round = 0; round < 40; ++round) {
    std::vector<PhoneRecord> batch;
    batch.reserve(7);
    for (int i = 0; i < round % 7 + 1; ++i) {
      batch.push_back({"5550" + std::to_string(100000 + round * 10 + i),
                       std::string(static_cast<std::size_t>(round * 3 + i), 'x'), "H"});
    }
    list.append_records(batch, steps);
    expected.insert(expected.end(), batch.begin(), batch.end());
  }
  ASSERT_NE(disk.file("DGLIST.DAT").find("\r\n\n"), std::string::npos) << "no page was filled";
  list.open_list_for_reading();
  std::vector<PhoneRecord> read;
  while (!list.list_at_end()) read.push_back(list.read_record(steps));
  list.close_list();
  EXPECT_EQ(read, expected);
  EXPECT_FALSE(find_list_end(*disk.open_for_reading("DGLIST.DAT")).torn());
}

}  // namespace
}  // namespace dg
