// An import that meets bad rows: every one named by line and column, the
// file refused whole unless --skip-bad, the bad rows as they stood in the
// rejects file; -q, the likely encoding, --transliterate.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::kAnnLines;
using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

const std::string kHeader = "number,real_name,handle\r\n";
// The closing line of a refused run with exactly one bad row. It follows that row's own message,
// so tests append it to the message they expect.
const std::string kRefused =
    "dialguard: in.csv: 1 bad row; nothing was imported (--skip-bad --rejects FILE imports the others)\n";

// Each test gets a fresh disk, but the runs inside one test share it: a second run_cli sees the
// list and the rejects file the first one left, so the order of runs matters.
class ImportBadRowsTest : public ::testing::Test {
 protected:
  // The list starts with known lines, so "nothing was imported" is checked as the file still equal
  // to kAnnLines, and an import as kAnnLines followed by the added rows in file order.
  void SetUp() override { disk.set_file("DGLIST.DAT", kAnnLines); }
  MemoryFileSystem disk;
};

TEST_F(ImportBadRowsTest, EveryBadRowIsNamedAndTheFirstTwentyShown) {
  std::string csv = kHeader + "5550109876,Bo Tran,Kite\r\n";
  // Numbers 5550101000 to 5550101024 keep their 10 digits, so the escape character in the handle
  // is the one fault of these 25 rows.
  for (int i = 0; i < 25; ++i) csv += "555010" + std::to_string(1000 + i) + ",Cy,\x1b" + "x\r\n";  // lines 3..27
  // A different fault, in column 1, placed last so that it falls beyond the twenty rows shown and
  // can be seen only in the rejects file.
  csv += "55501,Di,Wren\r\n";                                                                      // line 28
  disk.set_file("in.csv", csv);
  auto run = run_cli(disk, {"import", "in.csv"});
  EXPECT_EQ(run.status, 2);
  std::string expected;
  for (int line = 3; line < 23; ++line)
    expected += "dialguard: in.csv: line " + std::to_string(line) +
                ", column 3: the handle holds a control character (U+001B)\n";
  expected +=
      "dialguard: in.csv: 6 more bad rows; --rejects FILE lists them all\n"
      "dialguard: in.csv: 26 bad rows; nothing was imported (--skip-bad --rejects FILE imports the others)\n";
  EXPECT_EQ(run.err, expected);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  // --rejects without --skip-bad: every bad row there, still nothing imported.
  run = run_cli(disk, {"import", "--rejects", "bad.csv", "in.csv"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("6 more bad rows; all of them are in bad.csv\n"), std::string::npos) << run.err;
  const std::string rejects = disk.file("bad.csv");
  // 33 is the length of the whole header line: 31 characters and CR LF. The problem column goes in
  // front of the input's own columns.
  EXPECT_EQ(rejects.substr(0, 33), "problem,number,real_name,handle\r\n");
  // The problem text holds a comma, so it is quoted; the row after it is copied unquoted, as it
  // came.
  EXPECT_NE(rejects.find("\"line 28, column 1: the number must be 10 characters, not 5\",55501,Di,Wren\r\n"),
            std::string::npos)
      << rejects;
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
}

TEST_F(ImportBadRowsTest, SkipBadImportsTheGoodRowsAndTheRejectsFileHoldsTheBadOnesAsTheyStood) {
  disk.set_file("in.csv",
                "Phone,Name,Alias\n"                 // another tool's header and line ends
                "5550109876,Bo Tran,Kite\n"          // line 2: good
                "555-0100,\"Cy\r\nPark\",Moth\n"     // line 3: a line end in quotes, and a short number
                "5550101234,Ann Lee,Quill\n"         // line 5: on the list already
                "5550100001,Di \"Ace\" Shaw,Wren\n"  // line 6: a stray quote
                "5550100002,Ed,Owl");                // line 7: good, no line end
  auto run = run_cli(disk, {"import", "--columns", "number=Phone,real_name=Name,handle=Alias", "--skip-bad",
                            "--rejects", "bad.csv", "in.csv"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"),
            kAnnLines + stored("5550109876", "Bo Tran", "Kite") + stored("5550100002", "Ed", "Owl"));
  EXPECT_EQ(run.err,
            "dialguard: in.csv: line 3, column 2: the real name holds a control character (U+000D)\n"
            "dialguard: in.csv: line 6, column 2: a double quote inside a field that does not begin with one\n"
            "dialguard: in.csv: line 5: 5550101234 is already on the list; skipped\n"
            "dialguard: import: 2 added, 1 skipped, 2 bad (in bad.csv)\n");
  EXPECT_EQ(disk.file("bad.csv"),
            "problem,Phone,Name,Alias\n"
            "\"line 3, column 2: the real name holds a control character (U+000D)\",555-0100,\"Cy\r\nPark\",Moth\n"
            "\"line 6, column 2: a double quote inside a field that does not begin with one\","
            "5550100001,Di \"Ace\" Shaw,Wren\n");
  // Mended, the rejects file imports with the same options: its problem column is passed over.
  disk.set_file("in.csv",
                "problem,Phone,Name,Alias\n"
                "\"line 3: ...\",5550100003,Cy Park,Moth\n"
                "\"line 6: ...\",5550100001,\"Di \"\"Ace\"\" Shaw\",Wren\n");
  run = run_cli(disk, {"import", "--columns", "number=Phone,real_name=Name,handle=Alias", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"),
            kAnnLines + stored("5550109876", "Bo Tran", "Kite") + stored("5550100002", "Ed", "Owl") +
                stored("5550100003", "Cy Park", "Moth") + stored("5550100001", "Di \"Ace\" Shaw", "Wren"));
}

TEST_F(ImportBadRowsTest, RejectsMistakesAreRefusedBeforeAnythingIsRead) {
  disk.set_file("in.csv", kHeader + "5550109876,Bo Tran,Kite\r\n55501,Cy,Moth\r\n");
  disk.set_file("DGBANS.DAT", "900^\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"import", "--skip-bad", "in.csv"}, "import --skip-bad writes the rows it passes over to --rejects FILE"},
      {{"import", "--skip-bad", "--rejects", "in.csv", "in.csv"},
       "import --rejects names the file being imported"},
      {{"import", "--skip-bad", "--rejects", "DGLIST.DAT", "in.csv"},
       "DGLIST.DAT: is the list (DGLIST.DAT), which an output never replaces"},
      {{"import", "--rejects", "DGBANS.DAT", "in.csv"},
       "DGBANS.DAT: is the ban file (DGBANS.DAT), which an output never replaces"},
  };
  // All the cases share one disk, so the three files are compared after each one; a case that
  // changed a file would also spoil the next.
  for (const Case& c : cases) {
    auto run = run_cli(disk, c.args);
    EXPECT_EQ(run.status, 2);
    // Only the first line of the error output is compared, so text after it is left open.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "dialguard: " + c.message);
    EXPECT_EQ(disk.file("in.csv"), kHeader + "5550109876,Bo Tran,Kite\r\n55501,Cy,Moth\r\n");
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
    EXPECT_EQ(disk.file("DGBANS.DAT"), "900^\r\n");
  }
}

TEST_F(ImportBadRowsTest, QuietKeepsOnlyTheErrors) {
  disk.set_file("in.csv", kHeader + "5550101234,Ann Lee,Quill\r\n5550109876,Bo Tran,Kite\r\n55501,Cy,Moth\r\n");
  auto run = run_cli(disk, {"import", "-q", "--skip-bad", "--rejects", "bad.csv", "in.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "dialguard: in.csv: line 4, column 1: the number must be 10 characters, not 5\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite"));
  // Nothing to say: nothing said.
  disk.set_file("in.csv", kHeader + "5550101234,Ann Lee,Quill\r\n");
  // The exit status is then the one sign that a row was skipped: still 1, with no output.
  run = run_cli(disk, {"import", "--quiet", "in.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
}

// The literal is cut after \x92 because the B of "Brien" is a hex digit and would otherwise be
// read as part of the escape.
TEST_F(ImportBadRowsTest, TextThatIsNotUtf8GetsOneHintNamingTheLikelyEncoding) {
  // Windows-1252: 'é' 0xE9, the curly apostrophe 0x92.
  const std::string windows = kHeader +
                              "5550109876,Jos\xe9,Kite\r\n5550100001,O\x92"
                              "Brien,Wren\r\n";
  disk.set_file("in.csv", windows);
  // Each bad row has its own message, but the encoding hint comes once, between them and the
  // total.
  auto run = run_cli(disk, {"import", "in.csv"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.err,
      "dialguard: in.csv: line 2, column 2: the real name holds a byte (0xE9) that is not UTF-8 text\n"
      "dialguard: in.csv: line 3, column 2: the real name holds a byte (0x92) that is not UTF-8 text\n"
      "dialguard: in.csv: not UTF-8 text; it reads as Windows-1252, likely what saved it: --encoding cp1252\n"
      "dialguard: in.csv: 2 bad rows; nothing was imported (--skip-bad --rejects FILE imports the others)\n");
  // As the hint says: 'é' is the list's 0x82; the apostrophe needs --transliterate.
  run = run_cli(disk, {"import", "--encoding", "cp1252", "--transliterate", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"),
            kAnnLines + stored("5550109876", "Jos\x82", "Kite") + stored("5550100001", "O'Brien", "Wren"));
  // A byte Windows-1252 leaves undefined: code page 437 named, never cp1252.
  disk.set_file("in.csv", kHeader + "5550100002,M\x81ller,Owl\r\n");
  run = run_cli(disk, {"import", "in.csv"});
  EXPECT_NE(run.err.find("not UTF-8 text; nor is it Windows-1252"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("--encoding cp1252"), std::string::npos) << run.err;
}

TEST_F(ImportBadRowsTest, TransliterateNamesEveryChangeAndWithoutItTheRowIsBad) {
  disk.set_file("in.csv", kHeader +
                              "5550109876,\u0141ukasz \u201cAce\u201d,Bj\u00f8rn \U0001F600\r\n"
                              "5550100001,Ren\u00e9e,Owl\r\n");  // 'é' the list has: no change
  auto run = run_cli(disk, {"import", "in.csv"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "dialguard: in.csv: line 2, column 2: the real name holds '\u0141' (U+0141), which code page "
            "437 does not have\n" +
                kRefused);
  // The dry run must come before the real import, which puts both numbers on the list. It says
  // "would be stored" and leaves the file alone.
  run = run_cli(disk, {"import", "--transliterate", "--dry-run", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("line 2: the real name would be stored as 'Lukasz \"Ace\"'"), std::string::npos)
      << run.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  run = run_cli(disk, {"import", "--transliterate", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  // All changes to one row share one message, a semicolon between fields. Dropping the emoji
  // leaves the space before it, so the handle is stored as 'Bjorn '.
  EXPECT_EQ(run.err,
            "dialguard: in.csv: line 2: the real name is stored as 'Lukasz \"Ace\"' ('\u0141' (U+0141) as 'L', "
            "'\u201c' (U+201C) as '\"', '\u201d' (U+201D) as '\"'); the handle is stored as 'Bjorn ' ('\u00f8' "
            "(U+00F8) as 'o', '\U0001F600' (U+1F600) dropped)\n"
            "dialguard: import: 2 added, 0 skipped\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Lukasz \"Ace\"", "Bjorn ") +
                                         stored("5550100001",
                                                "Ren\x82"
                                                "e",
                                                "Owl"));
}

TEST_F(ImportBadRowsTest, SpreadsheetSafeTakesOffTheApostropheExportPutOn) {
  // Export puts an apostrophe before =SUM(A1) and '=x but not before 'plain, so import has to take
  // one off ''=x and none off 'plain. The lone apostrophe and "it's" must come back untouched too.
  const std::vector<std::string> handles = {"=SUM(A1)", "+1", "-x", "@me", "'=x", "''+y", "'plain", "it's", "'"};
  std::string list = kAnnLines;
  // The index adds one digit to nine, which makes a number of 10; an eleventh handle would make it
  // 11.
  for (std::size_t i = 0; i < handles.size(); ++i)
    list += stored("555010000" + std::to_string(i), "N", handles[i]);
  disk.set_file("DGLIST.DAT", list);
  auto exported = run_cli(disk, {"export", "--spreadsheet-safe"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.out.find("5550100000,N,'=SUM(A1)\r\n"), std::string::npos) << exported.out;
  EXPECT_NE(exported.out.find("5550100004,N,''=x\r\n"), std::string::npos) << exported.out;
  EXPECT_NE(exported.out.find("5550100006,N,'plain\r\n"), std::string::npos) << exported.out;
  // The list is emptied first: otherwise every exported number would be on it already, and the
  // last comparison would hold without a single row imported.
  disk.set_file("DGLIST.DAT", "");
  disk.set_file("in.csv", exported.out);
  auto imported = run_cli(disk, {"import", "--spreadsheet-safe", "in.csv"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  // The list must come back byte for byte, the lines it began with included, since they went
  // through the CSV as well.
  EXPECT_EQ(disk.file("DGLIST.DAT"), list);
}

}  // namespace
}  // namespace dg
