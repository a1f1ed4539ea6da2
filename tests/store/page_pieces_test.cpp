// A fatal signal stops a write to a regular file only between pages of the
// file, so the writer's pieces must never leave a record half on each side
// of a page boundary: each piece ends where a record ends and lies within
// one page, but for a record that itself crosses a boundary, which goes
// alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/step_runner.h"
#include "store/record_writer.h"

namespace dg {
namespace {

TEST(PagePieces, PiecesEndAtRecordEndsWithinOnePage) {
  struct Case {
    const char* name;
    std::uint64_t start;
    std::vector<std::size_t> record_ends;
    std::vector<std::size_t> pieces;
  };
  const Case cases[] = {
      {"all in the first page", 0, {100, 200, 300}, {300}},
      {"ends exactly at the page's end", 0, {2048, 4096, 4196}, {4096, 4196}},
      {"a record crosses: alone", 4000, {50, 150, 250}, {50, 150, 250}},
      {"from mid-page", 100, {1000, 2000, 3000, 3996, 4500}, {3996, 4500}},
      {"one record", 4095, {30}, {30}},
      {"none", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(page_pieces(c.start, c.record_ends, 4096), c.pieces);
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
  EXPECT_EQ(file.bytes, before + stored_lines(batch));
  ASSERT_GT(file.writes.size(), 3u);
  std::vector<std::size_t> record_starts{before.size()};
  for (const PhoneRecord& record : batch) {
    record_starts.push_back(record_starts.back() + stored_lines(std::span(&record, 1)).size());
  }
  for (const auto& [offset, length] : file.writes) {
    SCOPED_TRACE(offset);
    // It begins and ends where records do...
    EXPECT_TRUE(std::binary_search(record_starts.begin(), record_starts.end(), offset));
    EXPECT_TRUE(std::binary_search(record_starts.begin(), record_starts.end(), offset + length));
    // ...and crosses no page boundary unless it is one record alone.
    const bool one_page = offset / 4096 == (offset + length - 1) / 4096;
    const auto first = std::lower_bound(record_starts.begin(), record_starts.end(), offset);
    EXPECT_TRUE(one_page || *(first + 1) == offset + length);
  }
}

}  // namespace
}  // namespace dg
