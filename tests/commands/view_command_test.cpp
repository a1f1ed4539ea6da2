// The View command: the choice, the screen listing page by page, the
// printed listing byte for byte, long fields on either, and the failures
// of the list that reach the error trap.
#include "commands/view_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/commands/view_fixture.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/screen_text.h"

namespace dg {
namespace {

using testing::centred;
using testing::colour_at;
using testing::FileOperation;
using testing::kAnn;
using testing::kBo;
using testing::numbered_records;
using testing::row_trimmed;
using testing::stored;
using testing::ViewFixture;
using testing::ViewOutcome;

const std::string kChoiceRow = centred("print to [S]creen or [P]rinter or [Q]uit ?");
const std::string kAnyKeyRow = centred("Press any key to continue");
const std::string kEndOfFileRow = centred("End of File");
const std::string kReadyPrinterRow = centred("Ready printer");
const std::string kRetryRow = centred("[R]etry or [A]bort");
const std::string kHeader =
    "DIALGUARD Version .01 by CORVANE Software\r\n"
    "The Velmire BBS  555-010-4477\r\n"
    "\r\n"
    "\r\n";

// A text of length characters that shows where it was cut: "abc...".
std::string field_of(std::size_t length, char first = 'a') {
  // The letters start over after 26, so field_of(28) ends in "zab".
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(first + i % 26));
  return text;
}

// A record whose fields all fit: number, name from column 13, handle from
// column 45, as a trimmed screen row and as a printed line.
std::string fitting_row(const PhoneRecord& record) {
  // resize cuts as well as pads, so this serves only numbers of up to 12 characters and names of
  // up to 32 (columns 13 to 44); longer names are spelled out in the tests that use them. An empty
  // handle would leave trailing blanks that a trimmed row does not have.
  std::string row = record.number;
  row.resize(12, ' ');
  row += record.real_name;
  row.resize(44, ' ');
  return row + record.handle;
}
// Holds for rows shorter than 80 characters; a row of exactly 80 is printed with a second CR LF,
// from the automatic line end.
std::string fitting_line(const PhoneRecord& record) { return fitting_row(record) + "\r\n"; }

std::string blanks(std::size_t count) { return std::string(count, ' '); }

// ---- the choice --------------------------------------------------------

TEST(ViewChoiceTest, OtherKeysAreIgnoredAndQuitOpensNothing) {
  for (char quit : {'Q', 'q'}) {
    ViewFixture f;
    f.set_list(stored(kAnn));
    f.type_and_look('x');
    f.type_and_look('1');
    // Pressed without a look, so look 2 below is the screen at the quit key.
    f.terminal.press(Key::scan(72));  // an arrow key
    f.type_and_look(quit);
    EXPECT_EQ(f.run_view(), ViewOutcome::kReturned) << quit;
    EXPECT_EQ(f.looked_row(0, 24), kChoiceRow);
    EXPECT_EQ(f.looked_row(2, 24), kChoiceRow);         // the prompt stays
    EXPECT_EQ(f.looked_row(2, 7), f.looked_row(0, 7));  // nothing else drawn
    EXPECT_EQ(colour_at(f.console, 24, 40), "14/4");
    EXPECT_EQ(f.disk.calls(FileOperation::kOpenForReading), 0);
    EXPECT_EQ(f.printer_device.attempts(), 0);
  }
}

// ---- the screen listing ------------------------------------------------

// Each page of count records as its rows 7 to 22, one record a row.
void expect_pages(const ViewFixture& f, const std::vector<PhoneRecord>& records) {
  // The added page is the one that shows the end, blank if need be: 16 records give 2 pages, since
  // the end is not announced on a full page, and 40 give 3.
  const std::size_t pages = records.size() / 16 + 1;
  ASSERT_EQ(f.looks().size(), pages);
  for (std::size_t page = 0; page < pages; ++page) {
    for (int row = 7; row <= 22; ++row) {
      // On page 1, row 7 is record 16 and row 22 is record 31. Past the last record a row must be
      // blank, which also shows that nothing of the page before is left.
      const std::size_t index = page * 16 + static_cast<std::size_t>(row - 7);
      const std::string expected = index < records.size() ? fitting_row(records[index]) : "";
      EXPECT_EQ(f.looked_row(page, row), expected) << "page " << page << " row " << row;
    }
    const bool last = page + 1 == pages;
    EXPECT_EQ(f.looked_row(page, 23), last ? kEndOfFileRow : "") << "page " << page;
    EXPECT_EQ(f.looked_row(page, 24), kAnyKeyRow) << "page " << page;
  }
}

TEST(ViewScreenTest, PagesOfSixteenRecordsThenEndOfFile) {
  // 0: a blank page and End of File at once; 16: a full page, then a blank
  // one; 17: one record on the second page; 40: two full pages and eight.
  for (int count : {0, 1, 16, 17, 40}) {
    SCOPED_TRACE(count);
    ViewFixture f;
    const std::vector<PhoneRecord> records = numbered_records(count);
    f.set_list(records);
    f.type("S");
    // No key leaves the listing early: Q and Esc show the next page too.
    const char page_keys[] = {'q', '\x1b', ' '};
    // One key per full page; the blank typed after the loop answers the End of File page. With 40
    // records that makes 2 + 1 looks, the count expect_pages requires. The S has no look, so look
    // 0 is the first page.
    for (int page = 0; page < count / 16; ++page) f.type_and_look(page_keys[page % 3]);
    f.type_and_look(' ');
    EXPECT_EQ(f.run_view(), ViewOutcome::kReturned);
    expect_pages(f, records);
    EXPECT_FALSE(f.list.is_open());
    EXPECT_EQ(f.printer_device.attempts(), 0);
  }
}

TEST(ViewScreenTest, RecordsAreDarkGreyAndTheEmptyRowsBlack) {
  ViewFixture f;
  f.set_list(numbered_records(17));
  f.type("s");
  f.type_and_look(' ');
  f.type_and_look(' ');
  EXPECT_EQ(f.run_view(), ViewOutcome::kReturned);
  // The final screen is the second page: the 17th record on row 7, and row 8 without a record.
  EXPECT_EQ(colour_at(f.console, 7, 1), "8/0");
  EXPECT_EQ(colour_at(f.console, 7, 11), "8/0");  // the tab's blanks too
  EXPECT_EQ(colour_at(f.console, 8, 1), "0/0");
  EXPECT_EQ(colour_at(f.console, 23, 40), "15/1*");
}

struct ScreenCase {
  const char* what;
  std::vector<PhoneRecord> records;
  std::vector<std::string> rows_7_to_10;  // trimmed
};

TEST(ViewScreenTest, LongFieldsWrapAndAreOverwrittenByTheNextRecord) {
  // The lengths sit on either side of the limits of an 80-column row. A name starts after 12
  // columns: 68 fills the row, 69 makes 81 and moves down. A handle starts after 44: 36 fills the
  // row, 40 makes 84 and moves down. A name of 40 ends in column 52, past column 45, so just its
  // handle moves.
  const std::string name40 = field_of(40, 'A');
  const std::string name68 = field_of(68, 'A');
  const std::string name69 = field_of(69, 'A');
  const std::string handle36 = field_of(36, 'a');
  const std::string handle40 = field_of(40, 'a');
  const PhoneRecord long_name{"5550101234", name40, "Quill"};
  // Each record starts one row below the start of the one before it, however far that one ran on,
  // which is why a following record can write over a wrapped handle. Quill covers columns 45 to 49
  // and kBo's handle the first four of them, so the last l is left.
  const ScreenCase cases[] = {
      {"a name of 40: the handle goes to the next row from column 45, where the "
       "next record overwrites it in part (the 'l' of Quill stays)",
       {long_name, kBo},
       {"5550101234  " + name40, fitting_row(kBo) + "l", "", ""}},
      {"a name of 40 on the last record: its handle stays on the next row",
       {kBo, long_name},
       {fitting_row(kBo), "5550101234  " + name40, blanks(44) + "Quill", ""}},
      {"a name of 68 ends in column 80: the handle from column 45 of the next row",
       {{"5550101234", name68, "Quill"}},
       {"5550101234  " + name68, blanks(44) + "Quill", "", ""}},
      {"a name of 69 does not fit from column 13: it starts the next row",
       {{"5550101234", name69, "Quill"}},
       {"5550101234", name69, blanks(44) + "Quill", ""}},
      {"a handle of 40 does not fit from column 45: it starts the next row",
       {{"5550101234", "Ann Lee", handle40}},
       {"5550101234  Ann Lee", handle40, "", ""}},
      {"a handle ending in column 80 leaves the next row to the next record",
       {{"5550101234", "Ann Lee", handle36}, kBo},
       {fitting_row({"5550101234", "Ann Lee", handle36}), fitting_row(kBo), "", ""}},
      {"a handle of 120 runs on from row to row",
       {{"5550101234", "Ann Lee", field_of(120, 'a')}},
       {"5550101234  Ann Lee", field_of(80, 'a'), field_of(120, 'a').substr(80), ""}},
  };
  for (const ScreenCase& c : cases) {
    ViewFixture f;
    f.set_list(c.records);
    f.type("S");
    f.type_and_look(' ');
    EXPECT_EQ(f.run_view(), ViewOutcome::kReturned) << c.what;
    for (int row = 7; row <= 10; ++row) {
      EXPECT_EQ(f.looked_row(0, row), c.rows_7_to_10[static_cast<std::size_t>(row - 7)])
          << c.what << ", row " << row;
    }
  }
}

TEST(ViewScreenTest, ALongNameOnRowTwentyTwoPutsItsHandleOnRowTwentyThree) {
  ViewFixture f;
  std::vector<PhoneRecord> records = numbered_records(16);
  // Index 15 is the record on row 22. Its handle lands on row 23, the row of the end message, and
  // stays there until the next page replaces it.
  records[15].real_name = field_of(40, 'A');
  f.set_list(records);
  f.type("S");
  f.type_and_look(' ');
  f.type_and_look(' ');
  EXPECT_EQ(f.run_view(), ViewOutcome::kReturned);
  EXPECT_EQ(f.looked_row(0, 22), records[15].number + "  " + records[15].real_name);
  EXPECT_EQ(f.looked_row(0, 23), blanks(44) + "Handle 16");
  EXPECT_EQ(f.looked_row(0, 24), kAnyKeyRow);
  EXPECT_EQ(f.looked_row(1, 23), kEndOfFileRow);
}

TEST(ViewScreenTest, MissingListRaises53BeforeThePageIsBlanked) {
  ViewFixture f;
  f.type("S");
  f.type_and_look('A');
  EXPECT_EQ(f.run_view(), ViewOutcome::kAbandoned);
  // The typed command is still on row 7, so the open comes before the blanking of the page.
  EXPECT_EQ(f.looked_row(0, 7), "[DIALGUARD]> .v");
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - File Not Found"));
  EXPECT_EQ(f.looked_row(0, 24), kRetryRow);
  EXPECT_EQ(row_trimmed(f.console, 23), "");
}

TEST(ViewScreenTest, RetryOpensTheListOnceItIsThere) {
  ViewFixture f;
  f.type("S");
  f.type("R");
  // Tied to the R just typed: the list appears while the error prompt waits for that key, so the
  // first open fails and the second succeeds. Another key typed before this call would take the
  // hook instead.
  f.terminal.before_last_key([&] { f.set_list({kAnn}); });
  f.type_and_look(' ');
  EXPECT_EQ(f.run_view(), ViewOutcome::kReturned);
  EXPECT_EQ(f.looked_row(0, 7), fitting_row(kAnn));
  EXPECT_EQ(f.looked_row(0, 23), kEndOfFileRow);
  EXPECT_EQ(f.disk.calls(FileOperation::kOpenForReading), 2);
}

TEST(ViewScreenTest, DamagedLastRecordIsUnprintableAndStaysSoOnRetry) {
  ViewFixture f;
  f.set_list(stored(kAnn) + "5550109876\r\nBo Tran");  // no line end, no handle
  f.type("S");
  f.type_and_look('R');
  f.type_and_look('A');
  EXPECT_EQ(f.run_view(), ViewOutcome::kAbandoned);
  // A record is drawn only once its three fields are read, so row 8 stays blank although a number
  // and a name were there. Retry goes on from the end of the bytes, not from the record's start,
  // and fails in the same way.
  for (std::size_t look : {0u, 1u}) {
    EXPECT_EQ(f.looked_row(look, 7), fitting_row(kAnn)) << look;
    EXPECT_EQ(f.looked_row(look, 8), "") << look;
    EXPECT_EQ(f.looked_row(look, 23), centred("ERROR - Unprintable")) << look;
  }
  EXPECT_TRUE(f.list.is_open());  // the command loop closes it
}

// A failed read is retried as the whole record, from where the failure left
// the list: the fields read before it are not read again, so the retried
// record begins with what followed them.
TEST(ViewScreenTest, RetryOfAFailedReadReadsAllThreeFieldsAgain) {
  ViewFixture f;
  f.set_list({kAnn, kBo});
  f.disk.cap_reads(12);                           // the number line per read
  f.disk.fail_call(FileOperation::kRead, 2, 72);  // the read for the name
  f.type("S");
  f.type_and_look('R');
  f.type_and_look('A');
  EXPECT_EQ(f.run_view(), ViewOutcome::kAbandoned);
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - Disk Media Error"));
  // The number was consumed before the failure, so the retried record takes Ann Lee, Quill and the
  // next record's number as its three fields. Two fields remain for the record after it, hence the
  // second error.
  EXPECT_EQ(f.looked_row(1, 7), fitting_row({"Ann Lee", "Quill", "5550109876"}));
  EXPECT_EQ(f.looked_row(1, 23), centred("ERROR - Unprintable"));  // Bo's record is short now
}

TEST(ViewScreenTest, AFailedEndTestIsRetriedAlone) {
  ViewFixture f;
  f.set_list({kAnn, kBo});
  f.disk.fail_call(FileOperation::kRead, 1, 71);  // the first refill, in the end test
  f.type("S");
  f.type_and_look('R');
  f.type_and_look(' ');
  EXPECT_EQ(f.run_view(), ViewOutcome::kReturned);
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - Disk Not Ready"));
  EXPECT_EQ(f.looked_row(0, 7), "");  // the page was blanked before it
  // Retrying the end test alone loses nothing: no field had been taken yet, so both records come
  // out whole.
  EXPECT_EQ(f.looked_row(1, 7), fitting_row(kAnn));
  EXPECT_EQ(f.looked_row(1, 8), fitting_row(kBo));
}

// ---- the printed listing -----------------------------------------------

TEST(ViewPrinterTest, HeaderThenOneLinePerRecordByteForByte) {
  for (int count : {0, 1, 16, 17, 40}) {
    SCOPED_TRACE(count);
    ViewFixture f;
    const std::vector<PhoneRecord> records = numbered_records(count);
    f.set_list(records);
    f.type("p");
    f.type_and_look('q');  // any key starts the printing, Q too
    f.type_and_look(' ');
    EXPECT_EQ(f.run_view(), ViewOutcome::kReturned);
    std::string expected = kHeader;
    for (const PhoneRecord& record : records) expected += fitting_line(record);
    ASSERT_EQ(f.printer_device.jobs().size(), 1u);
    EXPECT_EQ(f.printer_device.jobs()[0], expected);
    EXPECT_FALSE(f.printer_device.job_open());
    EXPECT_FALSE(f.list.is_open());
    EXPECT_EQ(f.looked_row(0, 7), kReadyPrinterRow);
    EXPECT_EQ(f.looked_row(0, 24), kAnyKeyRow);
    EXPECT_EQ(f.looked_row(1, 7), kReadyPrinterRow);
    EXPECT_EQ(f.looked_row(1, 8), "");
    EXPECT_EQ(f.looked_row(1, 23), kEndOfFileRow);
    EXPECT_EQ(f.looked_row(1, 24), kAnyKeyRow);
  }
}

TEST(ViewPrinterTest, NothingIsPrintedBeforeTheKeyAtReadyPrinter) {
  ViewFixture f;
  f.set_list({kAnn});
  f.type("P");
  // The script runs out at the Ready printer wait, which stops the run just there; the counts
  // below then show that neither the printer nor the list has been touched by that point.
  EXPECT_EQ(f.run_view(), ViewOutcome::kWaiting);
  EXPECT_EQ(row_trimmed(f.console, 7), kReadyPrinterRow);
  EXPECT_EQ(colour_at(f.console, 7, 40), "15/0");
  EXPECT_EQ(f.printer_device.attempts(), 0);
  EXPECT_EQ(f.disk.calls(FileOperation::kOpenForReading), 0);
}

struct PaperCase {
  const char* what;
  PhoneRecord record;
  std::string line;  // the bytes printed for the record
};

TEST(ViewPrinterTest, LongFieldsOnPaper) {
  const std::string name40 = field_of(40, 'A');
  const std::string name68 = field_of(68, 'A');
  const std::string name69 = field_of(69, 'A');
  const std::string handle36 = field_of(36, 'a');
  const std::string handle40 = field_of(40, 'a');
  const std::string handle80 = field_of(80, 'a');
  // 10 + 2 + 7 = 19 characters, and 25 blanks bring the line to 44, so a handle that fits begins
  // in column 45.
  const std::string number_and_ann = "5550101234  Ann Lee" + blanks(25);  // to column 44
  // Two line ends can meet. A text that ends in column 80 brings the automatic one and the
  // record's own follows, giving an empty line after a handle of 36 (44 + 36 = 80) or of 80. After
  // a name of 68 (12 + 68 = 80) there is no empty line: the printer already stands at column 0, so
  // the tab to column 45 sends 44 blanks and no line end.
  const PaperCase cases[] = {
      {"a name of 40: the handle on the next line from column 45",
       {"5550101234", name40, "Quill"},
       "5550101234  " + name40 + "\r\n" + blanks(44) + "Quill\r\n"},
      {"a name of 68 fills the line: the automatic line end, then the handle",
       {"5550101234", name68, "Quill"},
       "5550101234  " + name68 + "\r\n" + blanks(44) + "Quill\r\n"},
      {"a name of 69 is preceded by a line end",
       {"5550101234", name69, "Quill"},
       "5550101234  \r\n" + name69 + "\r\n" + blanks(44) + "Quill\r\n"},
      {"a handle of 40: the line ends after the blanks, the handle from column 1",
       {"5550101234", "Ann Lee", handle40},
       number_and_ann + "\r\n" + handle40 + "\r\n"},
      {"a handle of 80 fills a line of its own, then an empty line",
       {"5550101234", "Ann Lee", handle80},
       number_and_ann + "\r\n" + handle80 + "\r\n\r\n"},
      {"a handle ending in column 80: an empty line after the record",
       {"5550101234", "Ann Lee", handle36},
       number_and_ann + handle36 + "\r\n\r\n"},
      {"empty name and handle still tab out to column 45",
       {"5550101234", "", ""},
       "5550101234" + blanks(34) + "\r\n"},
  };
  for (const PaperCase& c : cases) {
    ViewFixture f;
    // kBo follows to show that the long record leaves the printer at the start of a line.
    f.set_list({c.record, kBo});
    // P, the key at Ready printer, then the key at End of File.
    f.type("P  ");
    EXPECT_EQ(f.run_view(), ViewOutcome::kReturned) << c.what;
    ASSERT_EQ(f.printer_device.jobs().size(), 1u) << c.what;
    EXPECT_EQ(f.printer_device.jobs()[0], kHeader + c.line + fitting_line(kBo)) << c.what;
  }
}

TEST(ViewPrinterTest, MissingListRaises53AfterTheHeaderIsPrinted) {
  ViewFixture f;
  f.type("P ");
  f.type_and_look('A');
  EXPECT_EQ(f.run_view(), ViewOutcome::kAbandoned);
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - File Not Found"));
  // The header goes out before the list is opened, so it is on paper even when there is no list.
  EXPECT_EQ(f.printer_device.all_bytes(), kHeader);
  EXPECT_EQ(f.printer_device.jobs().size(), 1u);  // delivered as the command ended
}

TEST(ViewPrinterTest, DamagedLastRecordIsUnprintableAfterTheRecordsBeforeIt) {
  ViewFixture f;
  f.set_list(stored(kAnn) + "5550109876\r\n");
  f.type("P ");
  f.type_and_look('A');
  EXPECT_EQ(f.run_view(), ViewOutcome::kAbandoned);
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - Unprintable"));
  EXPECT_EQ(f.looked_row(0, 7), kReadyPrinterRow);
  ASSERT_EQ(f.printer_device.jobs().size(), 1u);
  // The number of the damaged record is read but not printed: as on the screen, output waits for
  // all three fields.
  EXPECT_EQ(f.printer_device.jobs()[0], kHeader + fitting_line(kAnn));
}

// Data after a Ctrl-Z is never shown; the end message says so, in the
// same place and colours. Marks at the very end alone change nothing.
TEST(ViewScreenTest, TheEndMessageTellsOfDataAfterAnEndMark) {
  // The offset counts bytes from 0: kAnn takes 12 + 9 + 7 = 28 bytes with its three line ends, so
  // the first mark stands at 28.
  const struct {
    std::string after_ann;
    std::string end_row;
  } cases[] = {
      {"\x1A" + stored(kAnn), centred("End of File - data after the end mark at offset 28 not shown")},
      {"\x1A\x1A", kEndOfFileRow},
  };
  for (const auto& c : cases) {
    ViewFixture f;
    f.set_list(stored(kAnn) + c.after_ann);
    f.type("S");
    f.type_and_look(' ');
    EXPECT_EQ(f.run_view(), ViewOutcome::kReturned);
    EXPECT_EQ(f.looked_row(0, 7).substr(0, 10), "5550101234");
    // The record after the mark is a whole one and would fill row 8 if reading went past the mark.
    EXPECT_EQ(f.looked_row(0, 8), "");
    EXPECT_EQ(f.looked_row(0, 23), c.end_row);
  }
}

}  // namespace
}  // namespace dg
