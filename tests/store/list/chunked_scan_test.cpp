// A large list scanned in chunks on several threads gives exactly the
// records the sequential reader gives, in list order, whatever the bytes,
// wherever the chunk edges fall and however many threads take part; where
// the records stop being plain, the pass hands over to the reader at the
// last record start it can vouch for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/raised_error.h"
#include "store/list/chunked_matches.h"
#include "store/list/phone_list.h"
#include "store/list/record_filter.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/opened_list.h"

namespace dg {
namespace {

using testing::OpenedList;

// A refused record shows as "-", a failure as "<number>", an accepted
// record as its three fields.
using Transcript = std::vector<std::string>;

Transcript scan(const std::string& bytes, const RecordFilter& filter, const ChunkedPassShape* shape) {
  OpenedList opened(bytes, 0);
  PhoneList& list = opened.list;
  if (shape) list.set_chunked_pass_shape(*shape);
  StepsAsOne steps;
  Transcript transcript;
  PhoneRecord record;
  try {
    while (!list.list_at_end()) {
      const PhoneList::Match match = list.next_match(filter, record, steps);
      transcript.insert(transcript.end(), match.passed_over, "-");
      if (match.found) transcript.insert(transcript.end(), {record.number, record.real_name, record.handle});
    }
  } catch (const RaisedError& error) {
    transcript.push_back("<" + std::to_string(error.number()) + ">");
  }
  return transcript;
}

std::string plain_records(int count, int first = 0) {
  std::string bytes;
  for (int i = first; i < first + count; ++i) {
    bytes += std::to_string(5550000000 + i % 40) + "\r\nCaller " + std::to_string(i) + "\r\nHandle" +
             std::to_string(i % 7) + "\r\n";
  }
  return bytes;
}

struct ListShape {
  const char* what;
  std::string bytes;
};

std::vector<ListShape> list_shapes() {
  const std::string plain = plain_records(60);
  return {
      {"plain records only", plain},
      // Many chunks for each thread: chunks wait for their place, two at a
      // time, while the chunks before them are read.
      {"many plain records", plain_records(3000)},
      {"a quoted field with a comma in the middle",
       plain_records(20) + "\"5550000003\",\"A, B\",H\r\n" + plain_records(30, 20)},
      {"a lone LF in the middle", plain_records(25) + "5550000003\nLone\r\nLF\r\n" + plain_records(25, 25)},
      {"a name beginning with a blank",
       plain_records(25) + "5550000003\r\n  Blank\r\nB\r\n" + plain_records(25, 25)},
      {"extra LFs after a line end",
       plain_records(25) + "5550000003\r\n\n\nName\r\nH\r\n" + plain_records(25, 25)},
      {"a Ctrl-Z part way, records after it", plain_records(30) + "\x1a" + plain_records(10)},
      {"a Ctrl-Z inside a record", plain_records(30) + "5550000003\r\nCut\x1a" + plain_records(10)},
      {"the last record cut short", plain.substr(0, plain.size() - 3)},
      {"the last line without its line end", plain.substr(0, plain.size() - 2)},
      {"a line of 300 bytes",
       plain_records(20) + "5550000003\r\n" + std::string(300, 'x') + "\r\nH\r\n" + plain_records(20, 20)},
      {"a line ended by CR alone", plain_records(20) + "5550000003\rName\r\nH\r\n" + plain_records(20, 20)},
      {"records of empty names and handles", plain_records(10) + "5550000003\r\n\r\n\r\n" + plain_records(10, 10)},
      {"a list that begins with LFs", "\n\n" + plain},
      {"irregular stretches with plain ones between", plain_records(10) + "5550000003,x,y\r\n" +
                                                          plain_records(30, 10) + "\"5550000003\"\r\nq\r\nq\r\n" +
                                                          plain_records(30, 40)},
  };
}

const std::vector<RecordFilter>& filters() {
  static const std::vector<RecordFilter> all = {
      RecordFilter::same_number("5550000003"),
      RecordFilter::same_number("5559999999"),
      RecordFilter::same_digits("5550000003"),
      RecordFilter::find("caller 1"),
      RecordFilter::find("0003"),
  };
  return all;
}

TEST(ChunkedScan, GivesTheRecordsTheReaderGivesWhereverTheChunkEdgesFall) {
  for (const ListShape& list : list_shapes()) {
    for (const RecordFilter& filter : filters()) {
      const Transcript expected = scan(list.bytes, filter, nullptr);
      for (const std::size_t chunk_size : {1, 7, 64, 100, 333, 4096}) {
        for (const unsigned threads : {1u, 3u}) {
          const ChunkedPassShape shape{chunk_size, threads};
          EXPECT_EQ(scan(list.bytes, filter, &shape), expected)
              << list.what << ", chunks of " << chunk_size << " on " << threads << " threads";
        }
      }
    }
  }
}

// The pass itself, straight over the file: how far it vouches for the
// records, and the matches it found there.
ChunkedMatches pass_over(const std::string& bytes, const RecordFilter& filter, std::size_t chunk_size) {
  testing::MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", bytes);
  const std::unique_ptr<File> file = disk.open_for_reading("DGLIST.DAT");
  return find_chunked_matches(*file, RecordBoundary{}, bytes.size(), filter, ChunkedPassShape{chunk_size, 4});
}

TEST(ChunkedScan, WalksAPlainListToItsEnd) {
  const std::string bytes = plain_records(100);
  const ChunkedMatches matches = pass_over(bytes, RecordFilter::same_number("5550000003"), 128);
  EXPECT_EQ(matches.records, 100u);
  EXPECT_EQ(matches.resume.offset, bytes.size());
  ASSERT_EQ(matches.found.size(), 3u);  // records 3, 43 and 83 carry it
  EXPECT_EQ(matches.found[1].record, 43u);
  EXPECT_EQ(matches.found[1].fields.real_name, "Caller 43");
}

TEST(ChunkedScan, HandsOverAtTheFirstRecordThatIsNotPlain) {
  const std::string before = plain_records(30);
  const std::string bytes = before + "\"5550000003\",x,y\r\n" + plain_records(30, 30);
  const ChunkedMatches matches = pass_over(bytes, RecordFilter::same_number("5550000003"), 64);
  // The scanner judges 64 bytes at a time, so the record before may go to
  // the reader too.
  EXPECT_LE(matches.resume.offset, before.size());
  EXPECT_GT(matches.resume.offset + 64, before.size());
  EXPECT_EQ(bytes.substr(0, matches.resume.offset), plain_records(static_cast<int>(matches.records)));
  EXPECT_EQ(matches.resume.line_end, RecordBoundary::LineEndOwed::kLineFeeds);
}

TEST(ChunkedScan, StopsAtTheEndMark) {
  const std::string before = plain_records(30);
  const ChunkedMatches matches =
      pass_over(before + "\x1a" + plain_records(30, 30), RecordFilter::same_number("5550000003"), 64);
  EXPECT_EQ(matches.records, 30u);
  EXPECT_EQ(matches.resume.offset, before.size());
}

TEST(ChunkedScan, LeavesAChunkThatCannotBeReadToTheReader) {
  const std::string bytes = plain_records(100);
  testing::MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", bytes);
  const std::unique_ptr<File> file = disk.open_for_reading("DGLIST.DAT");
  disk.fail_call(testing::FileOperation::kRead, 3, 72);
  const ChunkedMatches matches = find_chunked_matches(*file, RecordBoundary{}, bytes.size(),
                                                      RecordFilter::same_number("5550000003"), {256, 1});
  // The third read was of the third chunk: the records up to its first
  // are vouched for.
  EXPECT_GE(matches.resume.offset, 2 * 256u);
  EXPECT_LT(matches.resume.offset, 2 * 256u + 50);
  EXPECT_EQ(bytes.substr(0, matches.resume.offset), plain_records(static_cast<int>(matches.records)));
}

}  // namespace
}  // namespace dg
