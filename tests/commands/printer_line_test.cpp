// The printer line model against a printer that keeps its bytes: where
// line ends are sent, the column that decides them, and what a failed
// character leaves behind.
#include "commands/printer_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/program_exit.h"
#include "platform/raised_error.h"
#include "tests/fakes/console_fixture.h"
#include "tests/fakes/fake_printer.h"

namespace dg {
namespace {

using testing::FakePrinter;

const std::string kCrLf = "\r\n";

std::string text_of(std::size_t length, char c = 'x') { return std::string(length, c); }

// Columns here count the characters on the current line from 0, whereas printer_tab takes
// positions from 1, so tab 13 aims at column 12. The printer is declared ahead of line, which is
// constructed from it.
struct PrinterLineTest : testing::ConsoleFixture {
  // Brings the printer to column, through a text of that many characters.
  void start_at_column(int column) {
    // Works for 0 to 79 only: an 80th character brings the automatic line end and column 0, which
    // fails the assertion below. The byte count taken afterwards keeps this lead-in out of
    // sent_since_start.
    line.printer_write(text_of(static_cast<std::size_t>(column), 'p'));
    ASSERT_EQ(line.column(), column);
    sent_before = printer.all_bytes().size();
  }
  std::string sent_since_start() const { return printer.all_bytes().substr(sent_before); }

  FakePrinter printer;
  PrinterLine line{printer, console};
  std::size_t sent_before = 0;
};

struct LineCase {
  const char* what;
  int start_column;
  std::function<void(PrinterLine&)> operation;
  std::string bytes;
  int end_column;
};

// A text goes to a new line first when column plus length exceeds 80, and a line end follows the
// 80th character by itself. From 70, ten characters make 80 and stay, ending at column 0; eleven
// make 81, so CR LF comes first and the column ends at 11. The same sum holds at column 0, where
// 81 characters first send an empty line.
TEST_F(PrinterLineTest, LineEndsFallWhereTheColumnSays) {
  const LineCase cases[] = {
      {"a text that fits is sent as it stands", 0, [](PrinterLine& l) { l.printer_write("ABC"); }, "ABC", 3},
      {"an empty text sends nothing, even at column 79", 79, [](PrinterLine& l) { l.printer_write(""); }, "", 79},
      {"80 characters from column 0 end the line on their own", 0,
       [](PrinterLine& l) { l.printer_write(text_of(80)); }, text_of(80) + kCrLf, 0},
      {"a text longer than 80 at column 0 is preceded by an empty line", 0,
       [](PrinterLine& l) { l.printer_write(text_of(81)); }, kCrLf + text_of(80) + kCrLf + "x", 1},
      {"a text ending exactly in column 80 is not moved", 70, [](PrinterLine& l) { l.printer_write(text_of(10)); },
       text_of(10) + kCrLf, 0},
      {"a text one longer than the rest of the line goes to the next", 70,
       [](PrinterLine& l) { l.printer_write(text_of(11)); }, kCrLf + text_of(11), 11},
      {"a text of 200 runs on from line to line", 0, [](PrinterLine& l) { l.printer_write(text_of(200)); },
       kCrLf + text_of(80) + kCrLf + text_of(80) + kCrLf + text_of(40), 40},
      {"tab 1 at the start of a line sends nothing", 0, [](PrinterLine& l) { l.printer_tab(1); }, "", 0},
      {"tab right of the column sends blanks up to it", 10, [](PrinterLine& l) { l.printer_tab(13); }, "  ", 12},
      {"tab to the column where the printer stands sends nothing", 12, [](PrinterLine& l) { l.printer_tab(13); },
       "", 12},
      {"tab left of the column sends a line end first", 20, [](PrinterLine& l) { l.printer_tab(13); },
       kCrLf + text_of(12, ' '), 12},
      {"tab 1 in the middle of a line starts a new one", 5, [](PrinterLine& l) { l.printer_tab(1); }, kCrLf, 0},
      {"tab 80 stops short of the automatic line end", 0, [](PrinterLine& l) { l.printer_tab(80); },
       text_of(79, ' '), 79},
      {"a line end mid-line", 5, [](PrinterLine& l) { l.printer_line_end(); }, kCrLf, 0},
      {"a line end at column 0 is an empty line", 0, [](PrinterLine& l) { l.printer_line_end(); }, kCrLf, 0},
      {"the automatic line end and a line end of its own give an empty line", 44,
       [](PrinterLine& l) {
         // 44 + 36 = 80, so this write already ends the line and sets the column to 0; the
         // explicit line end then sends a second CR LF.
         l.printer_write(text_of(36));
         l.printer_line_end();
       },
       text_of(36) + kCrLf + kCrLf, 0},
  };
  for (const LineCase& c : cases) {
    FakePrinter fresh_printer;
    PrinterLine fresh_line{fresh_printer, console};
    fresh_line.printer_write(text_of(static_cast<std::size_t>(c.start_column), 'p'));
    const std::size_t before = fresh_printer.all_bytes().size();
    c.operation(fresh_line);
    EXPECT_EQ(fresh_printer.all_bytes().substr(before), c.bytes) << c.what;
    EXPECT_EQ(fresh_line.column(), c.end_column) << c.what;
  }
}

TEST_F(PrinterLineTest, AFailedCharacterIsNotCountedAndWhatWentBeforeStaysSent) {
  printer.fail_at(4, 27);
  try {
    // Characters are sent one by one, so A, B and C are out when attempt 4 fails, and the column
    // must match what was sent.
    line.printer_write("ABCDEF");
    FAIL() << "the fourth character should have failed";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), 27);
  }
  EXPECT_EQ(printer.all_bytes(), "ABC");
  EXPECT_EQ(line.column(), 3);
}

TEST_F(PrinterLineTest, AFailedLineEndKeepsTheColumnSoTheNextTabStartsANewLine) {
  start_at_column(5);
  // The count starts at this call, not at the five characters already sent: attempt 1 is the CR,
  // attempt 2 the LF.
  printer.fail_at(2, 57);  // the LF
  EXPECT_THROW(line.printer_line_end(), RaisedError);
  EXPECT_EQ(line.column(), 5);
  line.printer_tab(1);
  // The first CR is left from the failed line end. The column is still 5, right of tab 1, so the
  // tab sends a whole CR LF again.
  EXPECT_EQ(sent_since_start(), "\r\r\n");
  EXPECT_EQ(line.column(), 0);
}

TEST_F(PrinterLineTest, AFailedAutomaticLineEndLeavesTheLineFullSoTheNextTextStartsANewLine) {
  start_at_column(79);
  printer.fail_at(2, 24);  // the CR after the 80th character
  EXPECT_THROW(line.printer_write("y"), RaisedError);
  EXPECT_EQ(line.column(), 80);
  // Column 80 plus one character exceeds 80, so the line end that failed goes out ahead of z. With
  // the column set to 0 at the failure, z would follow y directly.
  line.printer_write("z");
  EXPECT_EQ(sent_since_start(), "y\r\nz");
  EXPECT_EQ(line.column(), 1);
}

TEST_F(PrinterLineTest, AMarkedBreakEndsTheRunBeforeAnythingIsSent) {
  start_at_column(3);
  signals.mark_break();
  try {
    line.printer_write("ABC");
    FAIL() << "a marked break should end the run";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status(), exit_status::kBreak);
  }
  EXPECT_EQ(sent_since_start(), "");
}

TEST_F(PrinterLineTest, ATabOutsideTheLineIsAnIllegalFunctionCall) {
  for (int column : {0, 81}) {
    try {
      line.printer_tab(column);
      ADD_FAILURE() << column;
    } catch (const RaisedError& error) {
      EXPECT_EQ(error.number(), 5) << column;
    }
  }
  // The range is tested before a blank or a line end is sent.
  EXPECT_EQ(printer.attempts(), 0);
}

TEST_F(PrinterLineTest, TheColumnOutlivesTheListingsPrintJob) {
  line.printer_write("ABC");
  line.end_listing();
  line.printer_write("DEF");
  // 3 + 3: a column that started over with the new job would be 3 here. The change of job sends no
  // line end either, as the two jobs hold just the letters.
  EXPECT_EQ(line.column(), 6);
  line.end_listing();
  EXPECT_EQ(printer.jobs(), (std::vector<std::string>{"ABC", "DEF"}));
}

}  // namespace
}  // namespace dg
