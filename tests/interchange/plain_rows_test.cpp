// Rows written a batch at a time from the read buffer are, byte for byte,
// the rows RecordOutput writes record by record, in every format and form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "interchange/record_output.h"
#include "store/list/phone_list.h"
#include "store/list/plain_rows.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/stored_record.h"

namespace dg {
namespace {

using testing::MemoryFileSystem;
using testing::stored;

// The flag plain starts true and is only ever cleared, so a single record that may not be copied
// makes it false for the whole input, however many batches follow.
struct Written {
  std::string by_batch;
  std::string by_record;
  bool plain = true;  // every record was copied
};

// One reading of the list feeds both outputs, so a difference between the two strings comes from
// the writing and not from how the records were read. An error raised while reading is not caught
// here and fails the test.
Written write_both_ways(const std::string& bytes, RecordFormat format, OutputForm form) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", bytes);
  PhoneList list(disk);
  list.open_list_for_reading();
  std::ostringstream batch_out, record_out;
  RecordOutput by_batch(batch_out, format, form), by_record(record_out, format, form);
  Written written;
  StepsAsOne steps;
  while (!list.list_at_end()) {
    const PhoneList::Batch next = list.next_batch(steps);
    const std::span<const RecordView> batch = next.records;
    if (!next.in_buffer) {  // a quoted field: read by the rules, written alone
      written.plain = false;
      // The lone record goes through the same output as the batches around it, so this also checks
      // that the two ways of writing keep their rows in order when mixed.
      by_batch.write(batch.front());
      by_record.write(batch.front());
      continue;
    }
    // This asks the check directly, since the bytes alone cannot show whether write_buffered
    // copied the rows. Once plain is false, the check is not asked again.
    written.plain = written.plain && plain_rows_fit(batch, format);
    by_batch.write_buffered(batch);
    for (const RecordView& view : batch) by_record.write(view);
  }
  // The strings are taken only after both flushes, as rows an output still holds would be missing
  // from them.
  by_batch.flush();
  by_record.flush();
  written.by_batch = batch_out.str();
  written.by_record = record_out.str();
  return written;
}

// The expected plain leaves out what a single format refuses; the test takes that into account for
// each format.
struct RowsCase {
  const char* what;
  std::string bytes;
  bool plain;  // whether every record may be copied
};

const RowsCase kCases[] = {
    {"plain records", stored("5550101234", "Ann Lee", "Quill") + stored("5550109876", "Bo Tran", "Kite"), true},
    {"empty fields", stored("5550101234", "", "") + stored("", "Bo", ""), true},
    {"blanks at the ends of a field", stored("5550101234", "Ann ", "Quill") + "5550109876\r\n\" Bo\"\r\nKite\r\n",
     false},
    {"a trailing blank only", stored("5550101234", "Ann Lee ", "Quill"), true},
    {"a double quote inside a name", stored("5550101234", "Say \"Hi\"", "Quill"), false},
    {"a comma from a quoted field", stored("5550101234", "\"Lee, Ann\"", "Quill"), false},
    {"a line end inside a quoted field", "5550101234\r\n\"Ann\r\nLee\"\r\nQuill\r\n", false},
    {"a backslash", stored("5550101234", "C:\\BBS", "Quill"), true},
    {"a byte above 0x7F", stored("5550101234", "\x82mile", "Quill"), false},
    {"a tab", stored("5550101234", "Ann\tLee", "Quill"), false},
    {"commas between fields", "5550101234,Ann Lee,Quill\r\n", true},
    {"lone LF line ends", "5550101234\nAnn Lee\nQuill\n", true},
};

// Every case runs in all nine pairs of format and form, each with a fresh disk and list, so no
// state passes from one pair to the next.
TEST(PlainRows, BatchesGiveTheBytesOfRecordByRecord) {
  for (const RowsCase& c : kCases) {
    for (RecordFormat format : {RecordFormat::kCsv, RecordFormat::kTsv, RecordFormat::kJson}) {
      for (OutputForm form : {OutputForm::kUtf8, OutputForm::kBytes, OutputForm::kTerminalGlyphs}) {
        SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(static_cast<int>(format)) + ", form " +
                     std::to_string(static_cast<int>(form)));
        const Written written = write_both_ways(c.bytes, format, form);
        EXPECT_EQ(written.by_batch, written.by_record);
        // CSV refuses the comma, JSON the backslash; a batch without them is plain in each.
        const bool format_escapes = (format == RecordFormat::kCsv && c.bytes.find(',') != std::string::npos) ||
                                    (format == RecordFormat::kJson && c.bytes.find('\\') != std::string::npos);
        // The comma is looked for in the raw bytes, separators included: "5550101234,Ann
        // Lee,Quill" is expected plain in TSV and JSON but not in CSV, though no field holds a
        // comma. The form has no part in the expectation.
        EXPECT_EQ(written.plain, c.plain && !format_escapes);
      }
    }
  }
}

}  // namespace
}  // namespace dg
