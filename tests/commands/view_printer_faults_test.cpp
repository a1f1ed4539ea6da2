// The printed listing against a printer that fails: which step a retry
// sends again, what stays on the paper, and where the next listing starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_exit.h"
#include "tests/commands/view_fixture.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/screen_text.h"

namespace dg {
namespace {

using testing::centred;
using testing::colour_at;
using testing::kAnn;
using testing::kBo;
using testing::ViewFixture;
using testing::ViewOutcome;

const std::string kTitle = "DIALGUARD Version .01 by CORVANE Software";
const std::string kHeader = kTitle + "\r\nThe Velmire BBS  555-010-4477\r\n\r\n\r\n";
const std::string kAnnLine = "5550101234  Ann Lee                         Quill\r\n";
const std::string kBoLine = "5550109876  Bo Tran                         Kite\r\n";
const int kHeaderBytes = static_cast<int>(kHeader.size());

struct PrinterFaultTest : ::testing::Test {
  PrinterFaultTest() { f.set_list({kAnn, kBo}); }
  // The nth character of Ann's line (1-based) fails.
  void fail_in_anns_line(int nth, int error_number, int times = 1) {
    f.printer_device.fail_at(kHeaderBytes + nth, error_number, times);
  }
  ViewFixture f;
};

TEST_F(PrinterFaultTest, EachPrinterErrorHasItsMessageOnRowTwentyThree) {
  const std::pair<int, const char*> errors[] = {
      {27, "ERROR - Out of Paper"}, {57, "ERROR - Device I/O"}, {24, "ERROR - Device Timeout"}};
  for (const auto& [number, message] : errors) {
    ViewFixture g;
    g.set_list({kAnn});
    g.printer_device.fail_at(1, number);
    g.type("P ");
    g.type_and_look('A');
    EXPECT_EQ(g.run_view(), ViewOutcome::kAbandoned) << number;
    EXPECT_EQ(g.looked_row(0, 23), centred(message)) << number;
    EXPECT_EQ(g.looked_row(0, 24), centred("[R]etry or [A]bort")) << number;
    EXPECT_EQ(g.looked_row(0, 7), centred("Ready printer")) << number;
  }
}

// The partial line stays; the line is sent again from its first tab, which
// finds the column above 0 and so starts a new printed line.
TEST_F(PrinterFaultTest, RetryOfARecordLineSendsTheWholeLineAgainOnANewLine) {
  fail_in_anns_line(16, 27);  // after "5550101234  Ann"
  f.type("P ");
  f.type_and_look('R');
  f.type_and_look(' ');
  EXPECT_EQ(f.run_view(), ViewOutcome::kReturned);
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - Out of Paper"));
  EXPECT_EQ(colour_at(f.console, 23, 40), "15/1*");
  EXPECT_EQ(f.looked_row(1, 23), centred("End of File"));
  ASSERT_EQ(f.printer_device.jobs().size(), 1u);
  EXPECT_EQ(f.printer_device.jobs()[0], kHeader + "5550101234  Ann\r\n" + kAnnLine + kBoLine);
}

TEST_F(PrinterFaultTest, ACauseThatPersistsBringsTheSameMessageBackUntilItGoes) {
  fail_in_anns_line(1, 24, 3);  // the line's first character, three times
  f.type("P ");
  f.type_and_look('r');
  f.type_and_look('R');
  f.type_and_look('r');
  f.type_and_look(' ');
  EXPECT_EQ(f.run_view(), ViewOutcome::kReturned);
  for (std::size_t look = 0; look < 3; ++look) {
    EXPECT_EQ(f.looked_row(look, 23), centred("ERROR - Device Timeout")) << look;
  }
  EXPECT_EQ(f.printer_device.jobs()[0], kHeader + kAnnLine + kBoLine);  // nothing partial
}

// A header line is sent again from its first character, on the same
// printed line while it still fits there.
TEST_F(PrinterFaultTest, RetryOfAHeaderStepSendsThatStepAgain) {
  struct HeaderCase {
    const char* what;
    int failing_character;
    std::string printed;
  };
  const HeaderCase cases[] = {
      {"the title after 9 characters: again on the same line", 10, "DIALGUARD" + kHeader},
      {"the title's CR: the title again does not fit, so a line end first", 42, kTitle + "\r\n" + kHeader},
      {"the title's LF: the line end again, then the title", 43, kTitle + "\r\r\n" + kHeader},
      {"the LF of the last empty line: that line end again", kHeaderBytes,
       kHeader.substr(0, kHeader.size() - 1) + "\r\n"},
  };
  for (const HeaderCase& c : cases) {
    ViewFixture g;
    g.set_list({kAnn});
    g.printer_device.fail_at(c.failing_character, 57);
    g.type("P R ");
    EXPECT_EQ(g.run_view(), ViewOutcome::kReturned) << c.what;
    EXPECT_EQ(g.printer_device.all_bytes(), c.printed + kAnnLine) << c.what;
  }
}

TEST_F(PrinterFaultTest, AbortStopsThePrintingAndDeliversWhatWasPrinted) {
  fail_in_anns_line(16, 27);
  f.type("P ");
  f.type_and_look('A');
  EXPECT_EQ(f.run_view(), ViewOutcome::kAbandoned);
  const int attempts = f.printer_device.attempts();
  EXPECT_EQ(attempts, kHeaderBytes + 16);  // nothing more was tried
  ASSERT_EQ(f.printer_device.jobs().size(), 1u);
  EXPECT_FALSE(f.printer_device.job_open());
  EXPECT_EQ(f.printer_device.jobs()[0], kHeader + "5550101234  Ann");
  EXPECT_EQ(f.printer.column(), 15);
  EXPECT_TRUE(f.list.is_open());  // the command loop closes it
}

// The column lasts across listings: the next header continues the printed
// line when the title fits in the rest of it, else starts a new one.
TEST_F(PrinterFaultTest, AfterAnAbortTheNextHeaderContinuesThePrintedLineWhenItFits) {
  struct ContinueCase {
    const char* what;
    int failing_character;  // in Ann's line
    std::string second_job_start;
  };
  const ContinueCase cases[] = {
      {"stopped at column 15: 15 + 41 fits", 16, kTitle + "\r\n"},
      {"stopped at column 39: 39 + 41 ends in column 80", 40, kTitle + "\r\n\r\n"},
      {"stopped at column 40: a line end first", 41, "\r\n" + kTitle + "\r\n"},
  };
  for (const ContinueCase& c : cases) {
    ViewFixture g;
    g.set_list({kAnn});
    g.printer_device.fail_at(kHeaderBytes + c.failing_character, 27);
    g.type("P A");
    EXPECT_EQ(g.run_view(), ViewOutcome::kAbandoned) << c.what;
    g.list.close_list();  // as the command loop does
    g.type("P  ");
    EXPECT_EQ(g.run_view(), ViewOutcome::kReturned) << c.what;
    ASSERT_EQ(g.printer_device.jobs().size(), 2u) << c.what;
    EXPECT_EQ(g.printer_device.jobs()[0], kHeader + kAnnLine.substr(0, c.failing_character - 1)) << c.what;
    EXPECT_EQ(g.printer_device.jobs()[1].substr(0, c.second_job_start.size()), c.second_job_start) << c.what;
  }
}

TEST_F(PrinterFaultTest, AJobThatCannotBeEndedIsReportedAndRetried) {
  f.printer_device.fail_end_job(57);
  f.type("P ");
  f.type_and_look('R');
  f.type_and_look(' ');
  EXPECT_EQ(f.run_view(), ViewOutcome::kReturned);
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - Device I/O"));
  EXPECT_EQ(f.printer_device.jobs(), (std::vector<std::string>{kHeader + kAnnLine + kBoLine}));
  EXPECT_EQ(f.looked_row(1, 23), centred("End of File"));
}

// The trap's own blanking of row 23 is the next text written.
TEST_F(PrinterFaultTest, ABreakEndsTheRunAtTheNextTextAndDeliversWhatWasPrinted) {
  fail_in_anns_line(16, 27);
  f.type("P R");
  f.terminal.before_last_key([&] { f.signals.mark_break(); });
  EXPECT_THROW(f.run_view(), ProgramExit);
  EXPECT_EQ(f.printer_device.jobs(), (std::vector<std::string>{kHeader + "5550101234  Ann"}));
}

// A break does not end a key wait; the first header text ends the run.
TEST_F(PrinterFaultTest, ABreakAtReadyPrinterEndsTheRunBeforeAnythingIsPrinted) {
  f.type("P ");
  f.terminal.before_last_key([&] { f.signals.mark_break(); });
  EXPECT_THROW(f.run_view(), ProgramExit);
  EXPECT_EQ(f.printer_device.attempts(), 0);
  EXPECT_FALSE(f.list.is_open());
}

}  // namespace
}  // namespace dg
