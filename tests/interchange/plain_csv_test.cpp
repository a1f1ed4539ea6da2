// CSV rows made straight from the list's bytes are, byte for byte, the rows
// RecordOutput writes record by record from the fields as read, and only
// plain records are made that way.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "interchange/record_output.h"
#include "store/list/phone_list.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/stored_record.h"

namespace dg {
namespace {

using testing::MemoryFileSystem;
using testing::stored;

struct Exported {
  std::string from_bytes;  // as export makes it, or the error it met
  std::string by_record;   // every record read by the rules, or the error
  std::size_t records_from_bytes = 0;
};

std::string error_text(const RaisedError& error) { return "error " + std::to_string(error.number()); }

// The walk of CliList::scan_bytes, beside a walk that reads every record.
Exported export_both_ways(const std::string& bytes) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", bytes);
  Exported exported;
  StepsAsOne steps;
  PhoneRecord record;
  try {
    PhoneList list(disk);
    list.open_list_for_reading();
    std::ostringstream out;
    RecordOutput output(out, RecordFormat::kCsv, OutputForm::kUtf8);
    while (!list.list_at_end()) {
      const auto [at, records] = output.write_plain_bytes(list.buffered_bytes());
      if (records != 0) {
        list.move_past_buffered_records(at);
        exported.records_from_bytes += records;
        continue;
      }
      const PhoneList::Batch batch = list.next_batch(steps);
      if (batch.in_buffer) {
        output.write_buffered(batch.records);
      } else {
        output.write(batch.records.front());
      }
    }
    output.flush();
    exported.from_bytes = out.str();
  } catch (const RaisedError& error) {
    exported.from_bytes = error_text(error);
  }
  try {
    PhoneList list(disk);
    list.open_list_for_reading();
    std::ostringstream out;
    RecordOutput output(out, RecordFormat::kCsv, OutputForm::kUtf8);
    while (!list.list_at_end()) {
      list.read_record(record, steps);
      output.write(record);
    }
    output.flush();
    exported.by_record = out.str();
  } catch (const RaisedError& error) {
    exported.by_record = error_text(error);
  }
  return exported;
}

const std::string kPlain = stored("5550101234", "Ann Lee", "Quill");

struct CsvCase {
  const char* what;
  std::string bytes;
  std::size_t from_bytes;  // records made straight from the bytes, at least
};

const CsvCase kCases[] = {
    {"plain records", kPlain + stored("5550109876", "Bo Tran", "Kite"), 2},
    {"empty fields", stored("5550101234", "", "") + stored("", "", ""), 2},
    {"a name that ends with a blank (quoted)", kPlain + stored("5550109876", "Bo ", "Kite") + kPlain, 1},
    {"a handle that begins with a blank (dropped)", kPlain + "5550109876\r\nBo\r\n  Kite\r\n" + kPlain, 1},
    {"a comma between fields", kPlain + "5550101234,Ann Lee,Quill\r\n" + kPlain, 1},
    {"a quoted field", kPlain + "5550101234\r\n\"Lee, Ann\"\r\nQuill\r\n" + kPlain, 1},
    {"a lone LF line end", kPlain + "5550101234\nAnn Lee\r\nQuill\r\n" + kPlain, 1},
    {"a lone CR line end", kPlain + "5550101234\rAnn Lee\r\nQuill\r\n" + kPlain, 1},
    {"further LFs after a record", kPlain + "\n\n" + kPlain, 1},
    {"further LFs after a field", kPlain + "5550101234\r\n\nAnn Lee\r\nQuill\r\n" + kPlain, 1},
    {"a byte above 0x7F", kPlain + stored("5550101234", "\x82mile", "Quill") + kPlain, 1},
    {"a tab", kPlain + stored("5550101234", "Ann\tLee", "Quill"), 1},
    {"a Ctrl-Z ends the data", kPlain + "\x1A" + kPlain, 1},
    {"the last record without its last line end", kPlain + "5550101234\r\nAnn Lee\r\nQuill", 1},
    {"the last record cut after its CR", kPlain + "5550101234\r\nAnn Lee\r\nQuill\r", 1},
    {"a line over the field limit", kPlain + stored("5550101234", std::string(300, 'a'), "Quill") + kPlain, 1},
    {"lines of 60 and 61 bytes", stored(std::string(60, '7'), std::string(61, 'b'), "x") + kPlain, 2},
    {"a line of 63 bytes", stored("5550101234", std::string(63, 'b'), "x") + kPlain, 0},
};

TEST(PlainCsv, RowsFromTheBytesAreTheRowsOfTheRecordsRead) {
  for (const CsvCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const Exported exported = export_both_ways(c.bytes);
    EXPECT_EQ(exported.from_bytes, exported.by_record);
    EXPECT_GE(exported.records_from_bytes, c.from_bytes);  // at least those before the first irregular one
  }
}

// Irregular records at every offset among plain ones, so that the faults
// fall at every place in a 64-byte step and across steps.
TEST(PlainCsv, IrregularRecordsAnywhereAmongPlainOnes) {
  const std::string irregular[] = {stored("5550101234", "Bo ", "Kite"),
                                   "5550109876\r\n Bo\r\nKite\r\n",
                                   "555\nBo\r\nKite\r\n",
                                   "5\r\r\nKite\r\n",
                                   "\"a\r\nb\",x\r\ny\r\n",
                                   stored("5550101234", "\xFF", ""),
                                   "\n\n",
                                   std::string(200, 'z') + "\r\nBo\r\nKite\r\n"};
  std::mt19937 random(7);
  std::string bytes;
  for (int record = 0; record < 3000; ++record) {
    if (random() % 9 == 0) {
      bytes += irregular[random() % std::size(irregular)];
    } else {
      bytes += stored(std::to_string(5550000000 + random() % 10000), std::string(random() % 30, 'n'),
                      std::string(random() % 70, 'h'));
    }
  }
  const Exported exported = export_both_ways(bytes);
  EXPECT_EQ(exported.from_bytes, exported.by_record);
  EXPECT_EQ(exported.by_record.rfind("error", 0), std::string::npos) << exported.by_record;
  EXPECT_GT(exported.records_from_bytes, 0u);  // after an irregular one, a batch is read by the rules
}

}  // namespace
}  // namespace dg
