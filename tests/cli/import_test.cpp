// dialguard import: the export round trip, duplicate skipping, malformed
// CSV (named by line, nothing appended) and failures part way.
#include <gtest/gtest.h>

#include "cli_run/cli_failure.h"
#include "platform/step_runner.h"
#include "store/list/phone_list.h"
#include "tests/cli/cli_runner.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/scripted_terminal.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::kAnnLines;
using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

std::string every_printable_character() {
  std::string text;
  // Gives 95 characters, from the space up to the tilde, with the double quote, comma and
  // backslash among them. The bound must stay below the largest char: where char is signed, a test
  // for c <= 0x7f would hold for every value and the loop would not end.
  for (char c = 0x20; c <= 0x7e; ++c) text += c;
  return text;
}

// Googletest builds a new fixture for each test, so each one starts with its own disk and must set
// every file it needs, the list included.
class ImportTest : public ::testing::Test {
 protected:
  MemoryFileSystem disk;
};

TEST_F(ImportTest, ExportThenImportIntoAnEmptyListGivesTheSameBytes) {
  // Texts the full-screen Add can store: printable characters, 0 to 255 of them.
  const std::vector<std::string> texts = {
      "Ann Lee",
      "",
      "Lee, Ann",
      " leading blank",
      "  two blanks",
      "trailing blank ",
      "\"Ace\" Lee",
      "say \"hi\" now",
      "comma, and \"quote\"",
      "\"",
      ",",
      " ",
      "'single'",
      "back\\slash",
      every_printable_character(),
      std::string(254, 'x'),
      std::string(255, 'y'),
      "a,b,c",
  };
  // Each entry is exactly 10 characters long, the only length import takes for a number. The
  // punctuation and blanks make the number column need the same care in CSV as the names.
  const std::vector<std::string> numbers = {"5550101234",   "555-010-12", "ABCdef ghi",   " 55501012 ",
                                            "\"555\"01012", "555,010,12", "\"55,50101\"", "          "};
  PhoneList list(disk);
  StepsAsOne steps;
  disk.set_file("DGLIST.DAT", "");
  // Each number is 8 characters of a sample plus a two-digit suffix: i = 0 gives 55501012 and 10,
  // so 5550101210, and the last of the 18 texts gets 27. The suffix keeps the numbers distinct, as
  // a repeat would be skipped on import and the status would be 1. Past 90 texts the suffix would
  // grow to three digits and the number to 11 characters. The handle runs through the texts
  // backwards, so every text is tried in both fields.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    list.append_record(
        {numbers[i % numbers.size()].substr(0, 8) + std::to_string(10 + i), texts[i], texts[texts.size() - 1 - i]},
        steps);
  }
  for (const std::string& number : numbers) list.append_record({number, "N", "H"}, steps);
  // Taken from the disk after the appends, so the comparison is between stored forms: whatever the
  // list changes in a text when it stores it has already happened here.
  const std::string original = disk.file("DGLIST.DAT");

  auto exported = run_cli(disk, {"export"});
  ASSERT_EQ(exported.status, 0);
  disk.set_file("copy.csv", exported.out);
  // Emptied but still present: with the old records left in, every row would be a duplicate, and
  // with no file at all import would refuse to run.
  disk.set_file("DGLIST.DAT", "");
  auto imported = run_cli(disk, {"import", "copy.csv"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), original);
  // The synced contents are checked apart from the file itself, so import has to sync its last
  // write as well as make it.
  EXPECT_EQ(disk.synced_file("DGLIST.DAT"), original);
}

TEST_F(ImportTest, NumbersOnTheListOrEarlierInTheImportAreSkippedUnlessForced) {
  const std::string csv =
      "number,real_name,handle\r\n"
      "5550101234,Di Shaw,Wren\r\n"   // line 2: on the list
      "5550109876,Bo Tran,Kite\r\n"   // line 3: added
      "5550109876,Bo Again,Kite\r\n"  // line 4: earlier in the import
      "5550100000,Cy Park,Moth\r\n";  // line 5: added
  disk.set_file("DGLIST.DAT", kAnnLines);
  disk.set_file("in.csv", csv);
  auto run = run_cli(disk, {"import", "in.csv"});
  // Status 1 means that rows were skipped, even though two others were added. A run with no skips
  // gives 0, as the forced one below does, and one that fails gives 2.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "dialguard: in.csv: line 2: 5550101234 is already on the list; skipped\n"
            "dialguard: in.csv: line 4: 5550109876 is earlier in this import; skipped\n"
            "dialguard: import: 2 added, 2 skipped\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"),
            kAnnLines + stored("5550109876", "Bo Tran", "Kite") + stored("5550100000", "Cy Park", "Moth"));

  // Back to the starting list, so that both runs meet the same duplicates. With --force all four
  // rows go in, in the order of the CSV, and the two records for 5550109876 stand side by side.
  disk.set_file("DGLIST.DAT", kAnnLines);
  auto forced = run_cli(disk, {"import", "--force", "in.csv"});
  EXPECT_EQ(forced.status, 0);
  EXPECT_EQ(forced.err, "dialguard: import: 4 added, 0 skipped\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"),
            kAnnLines + stored("5550101234", "Di Shaw", "Wren") + stored("5550109876", "Bo Tran", "Kite") +
                stored("5550109876", "Bo Again", "Kite") + stored("5550100000", "Cy Park", "Moth"));
}

// A typed number is compared in the form the list gives it back, as add
// compares it: "555010123 is stored and read as '555010123.
TEST_F(ImportTest, NumbersAreComparedAsTheListReadsThemBack) {
  const std::string csv =
      "number,real_name,handle\r\n"
      "\"\"\"555010123\",Di Shaw,Wren\r\n"  // line 2: '555010123 is on the list
      "\"\"\"555010999\",Bo Tran,Kite\r\n"  // line 3: added, as '555010999
      "'555010999,Bo Again,Kite\r\n";       // line 4: the same number, typed as it reads back
  disk.set_file("DGLIST.DAT", stored("'555010123", "Ann Lee", "Quill"));
  disk.set_file("in.csv", csv);
  for (const char* dry_run : {"--dry-run", ""}) {
    SCOPED_TRACE(dry_run);
    std::vector<std::string> arguments = {"import", "in.csv"};
    if (*dry_run != '\0') arguments.insert(arguments.begin() + 1, dry_run);
    auto run = run_cli(disk, arguments);
    EXPECT_EQ(run.status, 1);
    // The message shows the number as typed, with its double quote, though the match was made on
    // the form with the single one.
    EXPECT_NE(run.err.find("line 2: \"555010123 is already on the list; skipped\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("line 4: '555010999 is earlier in this import; skipped\n"), std::string::npos)
        << run.err;
  }
  // Checked once, after both passes: a single Bo Tran record shows that only one of them wrote.
  EXPECT_EQ(disk.file("DGLIST.DAT"),
            stored("'555010123", "Ann Lee", "Quill") + stored("'555010999", "Bo Tran", "Kite"));
}

TEST_F(ImportTest, ABadRowIsNamedByLineAndColumnAndNothingIsAppended) {
  const std::string header = "number,real_name,handle\r\n";
  struct Case {
    std::string csv;
    std::string message;
  } cases[] = {
      {header + "5550109876,Bo Tran,Kite\r\n5550100000,Cy Park\r\n",
       "line 3, column 3: no handle (the 3rd column); the row has 2 fields"},
      {"5550109876,Bo Tran,Kite,extra\r\n", "line 1: 3 fields expected, 4 found"},  // --no-header: exactly 3
      {"5550109876,Bo \"Ace\" Tran,Kite\r\n",
       "line 1, column 2: a double quote inside a field that does not begin with one"},
      {"5550109876,\"Bo\" Tran,Kite\r\n", "line 1, column 2: text after the closing double quote of a field"},
      {"5550109876,Bo Tran,Kite\r\n5550100000,\"Cy Park,Moth\r\n5550100001,Di,Wren\r\n",
       "line 2, column 2: a quoted field is not closed"},
      {"555010987,Bo Tran,Kite\r\n", "line 1, column 1: the number must be 10 characters, not 9"},
      {"5550109876,\"Bo\r\nTran\",Kite\r\n", "line 1, column 2: the real name holds a control character (U+000D)"},
      {"5550109876,Bo Tran,Ki\x1ate\r\n", "line 1, column 3: the handle holds a control character (U+001A)"},
      // a malformed row far down stops the import as surely as the first
      {header + "5550109876,Bo Tran,Kite\r\n" + std::string(5000, '\n') + "5550100000,Cy,\x1b]0;pwned\x07\r\n",
       "line 5003, column 3: the handle holds a control character (U+001B)"},
      // empty lines and bare LFs still count as lines
      {"\r\n\n5550109876,Bo Tran,Kite\n\n5550100000\n", "line 5: 3 fields expected, 1 found"},
  };
  for (const Case& c : cases) {
    disk.set_file("DGLIST.DAT", kAnnLines);
    disk.set_file("in.csv", c.csv);
    // A search backwards from position 0 can match only at the start, so this asks whether the CSV
    // begins with the header. Cases without it are run with --no-header.
    const bool has_header = c.csv.rfind(header, 0) == 0;
    auto run = run_cli(disk,
                       has_header ? std::vector<std::string>{"import", "in.csv"}
                                  : std::vector<std::string>{"import", "--no-header", "in.csv"},
                       [](CliEnvironment& environment) { environment.import_batch_rows = 1; });
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.out, "");
    // The whole of the error output is compared, so a second complaint about the same row would
    // fail the test too.
    EXPECT_EQ(run.err, "dialguard: in.csv: " + c.message +
                           "\ndialguard: in.csv: 1 bad row; nothing was imported (--skip-bad --rejects FILE "
                           "imports the others)\n");
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines) << c.message;
  }
}

TEST_F(ImportTest, CsvFromOtherToolsIsTaken) {
  struct Case {
    std::string csv;
    const char* why;
  } cases[] = {
      {"5550109876,Bo Tran,Kite\r\n", "no header row (--no-header)"},
      {"number,real_name,handle\n5550109876,Bo Tran,Kite\n", "LF line ends"},
      {"5550109876,Bo Tran,Kite", "no line end after the last row (--no-header)"},
      {"\xef\xbb\xbfnumber,real_name,handle\r\n5550109876,Bo Tran,Kite\r\n", "a byte order mark"},
      {"\"number\",\"real_name\",\"handle\"\r\n\"5550109876\",\"Bo Tran\",\"Kite\"\r\n\r\n",
       "every field quoted, an empty line at the end"},
  };
  for (const Case& c : cases) {
    // Without this reset the second case would find 5550109876 on the list, skip it and end with
    // status 1.
    disk.set_file("DGLIST.DAT", kAnnLines);
    disk.set_file("in.csv", c.csv);
    // The description also picks the option: a case whose text mentions --no-header is run with
    // it. Rewording one can change what is tested.
    const bool no_header = std::string(c.why).find("--no-header") != std::string::npos;
    auto run = run_cli(disk, no_header ? std::vector<std::string>{"import", "--no-header", "in.csv"}
                                       : std::vector<std::string>{"import", "in.csv"});
    EXPECT_EQ(run.status, 0) << c.why << ": " << run.err;
    // All five forms must leave the same bytes, so neither the byte order mark nor the quotes
    // around fields may reach the list.
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite")) << c.why;
  }
}

TEST_F(ImportTest, StandardInputIsReadForAHyphen) {
  disk.set_file("DGLIST.DAT", "");
  disk.set_standard_input("number,real_name,handle\r\n5550109876,\"Tran, Bo\",Kite\r\n");
  auto run = run_cli(disk, {"import", "-"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "dialguard: import: 1 added, 0 skipped\n");
  // The quotes in the CSV are taken off on reading, and the list puts its own around the name
  // because of the comma.
  EXPECT_EQ(disk.file("DGLIST.DAT"), stored("5550109876", "\"Tran, Bo\"", "Kite"));
}

TEST_F(ImportTest, MissingSourceOrListIsNamed) {
  // The row is good, so the missing list is the only thing that can stop this run.
  disk.set_file("in.csv", "5550109876,Bo Tran,Kite\r\n");
  auto no_list = run_cli(disk, {"import", "--no-header", "in.csv"});
  EXPECT_EQ(no_list.status, 2);
  EXPECT_EQ(no_list.err,
            "dialguard: DGLIST.DAT: there is no phone list here yet; nothing was imported (start one with "
            "'dialguard init NUMBER --real-name NAME --handle HANDLE', the sysop's own record, or import "
            "--create)\n");
  // A refused import must not leave an empty list behind; creating one takes --create.
  EXPECT_FALSE(disk.exists("DGLIST.DAT"));

  // An empty file counts as a list, so now only the source is missing and the error names that
  // instead.
  disk.set_file("DGLIST.DAT", "");
  auto no_source = run_cli(disk, {"import", "nope.csv"});
  EXPECT_EQ(no_source.status, 2);
  EXPECT_EQ(no_source.err, "dialguard: nope.csv: File Not Found (error 53)\n");
}

// Batches of two: rows on lines 2-3, then 4-5, then 6. A batch whose write
// fails, or is cut short, is cut back whole; the batches before it stay,
// and the count says so.
TEST_F(ImportTest, FailedBatchIsCutBackWholeAndTheCountIsTrue) {
  const std::string csv =
      "number,real_name,handle\r\n5550109876,Bo Tran,Kite\r\n5550100000,Cy Park,Moth\r\n"
      "5550100001,Di,Wren\r\n5550100002,Ed,Crow\r\n5550100003,Flo,Jay\r\n";
  const std::string first_batch =
      stored("5550109876", "Bo Tran", "Kite") + stored("5550100000", "Cy Park", "Moth");
  struct Case {
    int failing_write;          // the batch whose one write fails
    std::size_t bytes_through;  // how much of it reaches the disk first
    int failure;
    std::string list_after, stopped;
  } cases[] = {
      {1, 0, 61, kAnnLines, "line 2: 0 added, 0 skipped"},
      {2, 0, 61, kAnnLines + first_batch, "line 4: 2 added, 0 skipped"},
      {2, 15, 61, kAnnLines + first_batch, "line 4: 2 added, 0 skipped"},  // torn inside a record
      {2, 40, 61, kAnnLines + first_batch, "line 4: 2 added, 0 skipped"},  // one whole record of the two
      {3, 0, 72, kAnnLines + first_batch + stored("5550100001", "Di", "Wren") + stored("5550100002", "Ed", "Crow"),
       "line 6: 4 added, 0 skipped"},
  };
  for (const Case& c : cases) {
    for (bool force : {false, true}) {
      SCOPED_TRACE(std::to_string(c.failing_write) + "/" + std::to_string(c.bytes_through) +
                   (force ? " --force" : ""));
      // Hides the fixture's disk on purpose of scope: each of the ten runs gets a new one, so no
      // scripted failure or half-written list carries over to the next.
      MemoryFileSystem disk;
      disk.set_file("DGLIST.DAT", kAnnLines);
      disk.set_file("in.csv", csv);
      // Write number n is batch n only because a batch goes out in one write. If import split a
      // batch over several, these cases would fail at other rows than the ones they name.
      disk.fail_call(FileOperation::kWrite, c.failing_write, c.failure, c.bytes_through);
      auto args = force ? std::vector<std::string>{"import", "--force", "in.csv"}
                        : std::vector<std::string>{"import", "in.csv"};
      auto run = run_cli(disk, args, [](CliEnvironment& environment) { environment.import_batch_rows = 2; });
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, "dialguard: DGLIST.DAT: " + describe_error(c.failure) + "\n" +
                             "dialguard: import stopped at " + c.stopped + "\n");
      EXPECT_EQ(disk.file("DGLIST.DAT"), c.list_after);
      // The lock must be given up on the failure path too, or the list would stay closed to later
      // users.
      EXPECT_FALSE(disk.locked("DGLIST.DAT"));
    }
  }
}

TEST_F(ImportTest, BreakStopsTheImportBetweenRecords) {
  disk.set_file("DGLIST.DAT", kAnnLines);
  disk.set_file("in.csv", "5550109876,Bo Tran,Kite\r\n5550100000,Cy Park,Moth\r\n");
  // Must outlive the run: the environment holds a pointer to it and the unlock callback a
  // reference.
  testing::FakeStopSignals stops;
  disk.watch_unlocks([&](const std::string&, const std::string&) { stops.mark_break(); });  // during record 1
  auto run = run_cli(disk, {"import", "--force", "--no-header", "in.csv"}, [&](CliEnvironment& environment) {
    environment.stop_signals = &stops;
    // With both rows in one batch there would be no point between them at which the break could be
    // seen.
    environment.import_batch_rows = 1;  // a batch a record
  });
  // 130 is the shell convention for a program ended by Ctrl-C: 128 plus signal number 2.
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(run.err, "dialguard: import stopped at line 2: 1 added, 0 skipped\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite"));
}

TEST_F(ImportTest, WarnsOfTextsTheListCannotHoldExactly) {
  disk.set_file("DGLIST.DAT", "");
  // The field reads as Bo \"Ace\", Tran once the CSV quoting is undone. The list turns the inner
  // double quotes into single ones and keeps the comma by quoting the whole name.
  disk.set_file("in.csv", "5550109876,\"Bo \"\"Ace\"\", Tran\",Kite\r\n");
  auto run = run_cli(disk, {"import", "--no-header", "in.csv"});
  // The changed name brings a warning only: the row counts as added and the status stays 0.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "dialguard: in.csv: line 1: warning: the list cannot hold the real name exactly as given; stored the "
            "real name as 'Bo 'Ace', Tran'\n"
            "dialguard: import: 1 added, 0 skipped\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), stored("5550109876", "\"Bo 'Ace', Tran\"", "Kite"));

  // A dry run stores nothing, and says so.
  disk.set_file("DGLIST.DAT", "");
  auto dry_run = run_cli(disk, {"import", "--dry-run", "--no-header", "in.csv"});
  EXPECT_NE(dry_run.err.find("; the real name would be stored as 'Bo 'Ace', Tran'\n"), std::string::npos)
      << dry_run.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), "");
}

}  // namespace
}  // namespace dg
