// The field reading rules, byte for byte, through the phone list's reader.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/raised_error.h"
#include "store/list/field_reader.h"
#include "store/list/phone_list.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/opened_list.h"
#include "tests/fakes/scripted_steps.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::MemoryFileSystem;
using testing::ScriptedSteps;

const std::string kWorkedExample =
    "5550101234\r\nAnn Lee\r\nQuill\r\n"
    "5550109876\r\nBo Tran\r\nKite\r\n";

std::string xs(std::size_t count) { return std::string(count, 'x'); }

// Runs each step once and counts those that succeeded; errors pass on.
class CountingSteps final : public StepRunner {
 public:
  void run_step(const std::function<void()>& step) override {
    step();
    ++done;
  }
  int done = 0;
};

enum class Reading { kByField, kByRecord };

// Reads the list as the commands do: list_at_end before each record, then
// its three fields, one read_field at a time or by read_record. A field
// read that fails ends the transcript with its error number, "<62>"; the
// end of the list with "<end>".
std::vector<std::string> read_all(const std::string& bytes, std::size_t read_cap = 0,
                                  Reading reading = Reading::kByField) {
  testing::OpenedList opened(bytes, read_cap);
  PhoneList& list = opened.list;
  std::vector<std::string> transcript;
  PhoneRecord record;
  std::string* const fields[] = {&record.number, &record.real_name, &record.handle};
  while (transcript.size() <= bytes.size() * 3 + 3) {
    if (list.list_at_end()) {
      transcript.push_back("<end>");
      return transcript;
    }
    CountingSteps steps;
    try {
      if (reading == Reading::kByRecord) {
        list.read_record(record, steps);
      } else {
        for (std::string* field : fields) steps.run_step([&] { list.read_field(*field); });
      }
    } catch (const RaisedError& error) {
      for (int i = 0; i < steps.done; ++i) transcript.push_back(*fields[i]);
      transcript.push_back("<" + std::to_string(error.number()) + ">");
      return transcript;
    }
    for (std::string* field : fields) transcript.push_back(*field);
  }
  ADD_FAILURE() << "the reader makes no progress";
  return transcript;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> transcript;
};

const ReaderCase kReaderCases[] = {
    // The worked example: two records, at the end straight after the second.
    {"worked example",
     kWorkedExample,
     {"5550101234", "Ann Lee", "Quill", "5550109876", "Bo Tran", "Kite", "<end>"}},
    // An empty file is at its end at once.
    {"empty file", "", {"<end>"}},
    // The last line lacks its CR LF: nothing ends the last field.
    {"missing final line end", "5550101234\r\nAnn Lee\r\nQuill", {"5550101234", "Ann Lee", "<62>"}},
    // An extra empty line: not at the end, an empty number, then the data ends.
    {"extra empty line", "5550101234\r\nAnn Lee\r\nQuill\r\n\r\n", {"5550101234", "Ann Lee", "Quill", "", "<62>"}},
    // A line end alone is an empty field and then nothing.
    {"only a line end", "\r\n", {"", "<62>"}},
    // A space is unread data; skipping it meets the end inside the field.
    {"only a space", " ", {"<62>"}},
    // Ctrl-Z first: nothing of the file is data.
    {"Ctrl-Z at the start", "\x1A" + kWorkedExample, {"<end>"}},
    // Ctrl-Z inside a field ends the data before the field has ended.
    {"Ctrl-Z inside a field", "5550101234\r\nAnn\x1ALee\r\nQuill\r\n", {"5550101234", "<62>"}},
    // Ctrl-Z between records ends the list; the record after it (appended by
    // this system, which writes after the last byte) is never read.
    {"Ctrl-Z between records",
     "5550101234\r\nAnn Lee\r\nQuill\r\n\x1A"
     "5550109876\r\nBo Tran\r\nKite\r\n",
     {"5550101234", "Ann Lee", "Quill", "<end>"}},
    // Ctrl-Z between a CR and its LF: the field is complete, the data ends.
    {"Ctrl-Z inside a line end", "5550101234\r\x1A\nAnn Lee\r\n", {"5550101234", "<62>"}},
    // Ctrl-Z inside quotes ends the data inside the field.
    {"Ctrl-Z inside quotes",
     "\"55501\x1A"
     "01234\"\r\n",
     {"<62>"}},
    // Quoted fields keep commas and line ends; an empty pair of quotes is an
    // empty field.
    {"quoted commas and line ends", "\"a,b\r\nc\"\r\n\"x\"\r\n\"\"\r\n", {"a,b\r\nc", "x", "", "<end>"}},
    // After the closing quote: blanks and tabs, then one comma; a further
    // quote stays unread and begins the next field.
    {"separators after a closing quote", "\"ab\" \t,\"cd\"\"ef\"\r\n", {"ab", "cd", "ef", "<end>"}},
    // After the closing quote any other character begins the next field.
    {"text after a closing quote", "\"ab\"cd\r\nef\r\n", {"ab", "cd", "ef", "<end>"}},
    // A quoted field needs no line end: the data may end after its quote.
    {"data ends after a closing quote", "\"ab\"", {"ab", "<62>"}},
    // A quote that is never closed.
    {"unclosed quote", "\"ab\r\ncd\r\n", {"<62>"}},
    // A comma ends an unquoted field and nothing more: a CR right after it
    // ends an empty field of its own.
    {"commas", "a,b,c\r\nd,\r\ne\r\n", {"a", "b", "c", "d", "", "e", "<end>"}},
    // A comma as the data's last byte ends the field; the next meets the end.
    {"comma at the end", "a,", {"a", "<62>"}},
    // A lone CR is a line end.
    {"lone CR", "a\rb\rc\r", {"a", "b", "c", "<end>"}},
    // A lone LF is a line end.
    {"lone LF", "a\nb\nc\n", {"a", "b", "c", "<end>"}},
    // LF CR is one line end.
    {"LF CR", "a\n\rb\n\rc\n\r", {"a", "b", "c", "<end>"}},
    // After a CR every LF is skipped.
    {"CR LF LF", "a\r\n\nb\r\n\n\nc\r\n\n", {"a", "b", "c", "<end>"}},
    // After an LF, one more LF and then every further LF.
    {"LF LF LF", "a\n\n\nb\n\nc\n\n\n\n", {"a", "b", "c", "<end>"}},
    // After an LF, only one CR is skipped: the second CR ends an empty field.
    {"LF CR CR", "a\n\r\rb\nc\n", {"a", "", "b", "c", "<62>"}},
    // After a CR no CR is skipped.
    {"CR CR", "a\r\rb\r\n", {"a", "", "b", "<end>"}},
    // Leading spaces are skipped, before quotes too; trailing spaces are kept.
    {"leading and trailing spaces", "   a\r\n  \"b\"\r\n c d  \r\n", {"a", "b", "c d  ", "<end>"}},
    // A tab at the start is not skipped.
    {"leading tab", "\ta\r\nb\r\nc\r\n", {"\ta", "b", "c", "<end>"}},
    // An empty real name and handle read back empty and disturb nothing.
    {"empty real name and handle",
     "5550101234\r\n\r\n\r\n5550109876\r\nBo Tran\r\n\r\n",
     {"5550101234", "", "", "5550109876", "Bo Tran", "", "<end>"}},
    // 254 characters fit.
    {"254 characters", xs(254) + "\r\nb\r\nc\r\n", {xs(254), "b", "c", "<end>"}},
    // A field ends as soon as it holds 255: its line end is an empty field.
    {"255 characters", xs(255) + "\r\nb\r\nc\r\n", {xs(255), "", "b", "c", "<62>"}},
    // The 256th character begins the next field.
    {"256 characters", xs(256) + "\r\nb\r\nc\r\n", {xs(255), "x", "b", "c", "<62>"}},
    // Inside quotes too; the rest of the quoted text is read unquoted.
    {"256 characters quoted", "\"" + xs(256) + "\"\r\nb\r\n", {xs(255), "x\"", "b", "<end>"}},
    // Exactly 255 characters and then the end of the data: the field is full.
    {"255 characters at the end of the data", xs(255), {xs(255), "<62>"}},
    // Leading spaces do not count towards the 255.
    {"spaces before 254 characters", "   " + xs(254) + "\r\nb\r\nc\r\n", {xs(254), "b", "c", "<end>"}},
};

TEST(FieldReader, ReadsEveryCaseOfTheTable) {
  for (const ReaderCase& row : kReaderCases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(read_all(row.bytes), row.transcript);
    EXPECT_EQ(read_all(row.bytes, 0, Reading::kByRecord), row.transcript);
  }
}

// Every case again with the file handing out one, two or three bytes per
// read, so that each rule meets the end of the buffer at every position.
TEST(FieldReader, ReadsTheSameAcrossEveryBufferBoundary) {
  for (const std::size_t cap : {1u, 2u, 3u}) {
    for (const ReaderCase& row : kReaderCases) {
      SCOPED_TRACE(std::string(row.name) + ", read cap " + std::to_string(cap));
      EXPECT_EQ(read_all(row.bytes, cap), row.transcript);
      EXPECT_EQ(read_all(row.bytes, cap, Reading::kByRecord), row.transcript);
    }
  }
}

// Every case again after a record already read, so that it begins in the
// middle of the buffer.
TEST(FieldReader, ReadsTheSameAfterOtherRecords) {
  const std::string before = "5550101234\r\nAnn Lee\r\nQuill\r\n";
  for (const ReaderCase& row : kReaderCases) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> transcript = {"5550101234", "Ann Lee", "Quill"};
    transcript.insert(transcript.end(), row.transcript.begin(), row.transcript.end());
    EXPECT_EQ(read_all(before + row.bytes, 0, Reading::kByRecord), transcript);
  }
}

TEST(FieldReader, WorkedExampleIsFiftyFiveBytes) { EXPECT_EQ(kWorkedExample.size(), 55u); }

// Many records, some of them with quoted fields holding line ends, so that
// fields and line ends straddle the reader's own refills.
TEST(FieldReader, ListLargerThanTheBufferReadsBackWhole) {
  std::string bytes;
  std::vector<PhoneRecord> written;
  for (int i = 0; bytes.size() < 3 * FieldReader::kBufferSize; ++i) {
    PhoneRecord record{std::to_string(5550000000 + i), "Caller " + std::string(i % 40, 'n'),
                       i % 7 == 0 ? "two\r\nlines" : "handle" + std::to_string(i)};
    written.push_back(record);
    bytes += record.number + "\r\n" + record.real_name + "\r\n";
    bytes += i % 7 == 0 ? "\"" + record.handle + "\"\r\n" : record.handle + "\r\n";
  }
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", bytes);
  PhoneList list(disk);
  list.open_list_for_reading();
  ScriptedSteps steps;
  PhoneRecord record;
  for (const PhoneRecord& expected : written) {
    ASSERT_FALSE(list.list_at_end());
    list.read_record(record, steps);
    ASSERT_EQ(record, expected);
  }
  EXPECT_TRUE(list.list_at_end());
}

// A refill that fails is made again by the retry, from where it failed: the
// offsets are still the file's, for the end mark as for the records.
TEST(FieldReader, ARefillRetriedAfterAFailureKeepsTheOffsets) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kWorkedExample + "\x1A" + "after the mark");
  disk.cap_reads(10);
  auto file = disk.open_for_reading("DGLIST.DAT");
  FieldReader reader;
  reader.start(*file);
  disk.fail_call(FileOperation::kRead, 3, error_number::kDeviceIO);
  std::string field;
  int failures = 0;
  std::vector<std::string> fields;
  for (;;) {
    try {
      if (reader.at_end()) break;
      reader.read_field(field);
      fields.push_back(field);
    } catch (const RaisedError& error) {
      ASSERT_EQ(error.number(), error_number::kDeviceIO);
      ASSERT_EQ(++failures, 1);
    }
  }
  EXPECT_EQ(fields, (std::vector<std::string>{"5550101234", "Ann Lee", "Quill", "5550109876", "Bo Tran", "Kite"}));
  EXPECT_EQ(reader.offset(), kWorkedExample.size());
  EXPECT_EQ(reader.end_mark_offset(), kWorkedExample.size());
}

// Each refill is read under a shared lock, released straight after, so a
// refill never sees a record that another process is still writing.
TEST(FieldReader, EveryRefillIsReadUnderASharedLock) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kWorkedExample);
  disk.cap_reads(10);
  PhoneList list(disk);
  list.open_list_for_reading();
  ScriptedSteps steps;
  while (!list.list_at_end()) list.read_record(steps);
  EXPECT_EQ(disk.calls(FileOperation::kRead), 7);  // six of 10 bytes and the one that finds the end
  EXPECT_EQ(disk.calls(FileOperation::kLock), 7);
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
}

TEST(FieldReader, RefillWaitsForAWritersLock) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kWorkedExample);
  PhoneList list(disk);
  list.open_list_for_reading();
  std::unique_ptr<File> writer = disk.open_for_appending("DGLIST.DAT");
  writer->lock(LockMode::kExclusive);
  // The writer lets go while the refill waits for it.
  struct WriterLetsGo final : LockWaitWatcher {
    File* writer;
    int waits = 0;
    void still_waiting(std::chrono::milliseconds) override {
      if (++waits == 2) writer->unlock();
    }
    void wait_over() noexcept override {}
  } watcher;
  watcher.writer = writer.get();
  list.set_lock_wait_watcher(&watcher);
  EXPECT_FALSE(list.list_at_end());
  EXPECT_EQ(watcher.waits, 2);
}

// A refill that fails inside a field is retried as the reading of that one
// field: it comes back whole, and the fields read before keep their values.
TEST(FieldReader, RetryAfterAFailedRefillGivesTheWholeField) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kWorkedExample);
  disk.cap_reads(4);
  disk.fail_call(FileOperation::kRead, 5, 72);  // bytes 16 to 19: inside "Ann Lee"
  PhoneList list(disk);
  list.open_list_for_reading();
  ScriptedSteps steps(1);
  EXPECT_EQ(list.read_record(steps), (PhoneRecord{"5550101234", "Ann Lee", "Quill"}));
  EXPECT_EQ(steps.errors(), std::vector<int>{72});
  EXPECT_EQ(list.read_record(steps), (PhoneRecord{"5550109876", "Bo Tran", "Kite"}));
  EXPECT_TRUE(list.list_at_end());
}

// A refill that fails while the line end after a field is being skipped
// fails the next read, whose retry then skips it and reads its own field.
TEST(FieldReader, RetryAfterAFailedRefillInALineEnd) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", kWorkedExample);
  disk.cap_reads(11);                           // "5550101234\r"
  disk.fail_call(FileOperation::kRead, 2, 72);  // the LF after it
  PhoneList list(disk);
  list.open_list_for_reading();
  ScriptedSteps steps(1);
  EXPECT_EQ(list.read_record(steps), (PhoneRecord{"5550101234", "Ann Lee", "Quill"}));
  EXPECT_EQ(steps.errors(), std::vector<int>{72});
}

// The data ending inside a field is met again by every retry.
TEST(FieldReader, RetryAtTheEndOfTheDataFailsAgain) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", "5550101234\r\nAnn Lee\r\nQuill");
  PhoneList list(disk);
  list.open_list_for_reading();
  ScriptedSteps steps(2);
  EXPECT_THROW(list.read_record(steps), CommandAbandoned);
  EXPECT_EQ(steps.errors(), (std::vector<int>{62, 62, 62}));
}

}  // namespace
}  // namespace dg
