// import from today's tools: a spreadsheet's CSV (byte order mark, CR LF,
// its own header names and order, extra columns, numbers with dashes),
// --columns, --digits, --no-header, --dry-run, standard input read twice,
// and the export round trip of every byte a list's field can hold.
#include <gtest/gtest.h>

#include "platform/step_runner.h"
#include "store/list/phone_list.h"
#include "tests/cli/cli_runner.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::kAnnLines;
using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

// As a spreadsheet saves a user base: UTF-8 with a byte order mark, CR LF,
// the columns in its own order and case, a column of its own.
const std::string kSpreadsheet =
    "\xEF\xBB\xBF"
    "Handle,Notes,REAL_NAME,Number\r\n"
    "Kite,\"called twice, 2 a.m.\",Bo Tran,555-010-9876\r\n"
    "Z\u00f6e,,Zo\u00eb Park,5550100000\r\n";

// The same user base as a BBS's own export: other names.
const std::string kUserBase =
    "Alias,Phone,Real Name,Level\r\n"
    "Kite,555-010-9876,Bo Tran,10\r\n"
    "Z\u00f6e,5550100000,Zo\u00eb Park,255\r\n";

class ImportFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override { disk.set_file("DGLIST.DAT", kAnnLines); }
  MemoryFileSystem disk;
};

TEST_F(ImportFormatsTest, ColumnsAreFoundByNameInAnyOrderAndCase) {
  struct Case {
    std::string csv;
    std::vector<std::string> options;
    std::string stored_number;
  } cases[] = {
      {kSpreadsheet, {"--digits"}, "5550109876"},
      {kUserBase, {"--columns", "number=Phone,real_name=\"Real Name\",handle=Alias", "--digits"}, "5550109876"},
      {kUserBase, {"--columns=number=phone,real_name=real name,handle=ALIAS", "--digits"}, "5550109876"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.front());
    disk.set_file("DGLIST.DAT", kAnnLines);
    disk.set_file("in.csv", c.csv);
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("in.csv");
    auto run = run_cli(disk, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "dialguard: import: 2 added, 0 skipped\n");
    // Zoë in the list's code page: o-umlaut 0x94, e-diaeresis 0x89.
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored(c.stored_number, "Bo Tran", "Kite") +
                                           stored("5550100000", "Zo\x89 Park",
                                                  "Z\x94"
                                                  "e"));
  }
}

TEST_F(ImportFormatsTest, WithoutDigitsOrColumnsTheRowIsRefusedByItsLine) {
  struct Case {
    std::string csv;
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      // Its digits alone are 10: the refusal says what stores them.
      {kSpreadsheet,
       {},
       "line 2, column 4: the number must be 10 characters, not 12\ndialguard: in.csv: the bad row's number has "
       "10 "
       "digits once the punctuation is dropped: --digits stores the digits alone"},
      {kUserBase,
       {"--digits"},
       "line 1: the header row has no column named 'number' (--columns number=NAME names another; --no-header "
       "reads a file without one)"},
      {kSpreadsheet + "Owl,,Cy,555-0100\r\n", {"--digits"}, "line 4, column 4: the number has 7 digits, not 10"},
      {kSpreadsheet + "Owl,,Cy,+1 555 010 1234\r\n",
       {"--digits"},
       "line 4, column 4: the number has 11 digits, not 10"},
      {"number,real_name,handle,number\r\n", {}, "line 1: two columns are named 'number' (1 and 4)"},
      {kSpreadsheet + "Owl,,Cy \u010cech,5550100001\r\n",
       {"--digits"},
       "line 4, column 3: the real name holds '\u010c' (U+010C), which code page 437 does not have"},
      {kSpreadsheet + "Owl," + std::string(300, 'n') + ",Cy," + std::string(256, '5') + "\r\n",
       {"--digits"},
       "line 4, column 4: the number is longer than 255 characters"},
      // A comma outside quotes shifted the fields: "Quill" would be lost.
      {"number,real_name,handle\r\n5550109876,Lee, Ann,Quill\r\n",
       {},
       "line 2, column 4: the 4th field holds text, but the header names 3 columns (a comma outside double "
       "quotes?)"},
  };
  for (const Case& c : cases) {
    disk.set_file("in.csv", c.csv);
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("in.csv");
    auto run = run_cli(disk, args);
    EXPECT_EQ(run.status, 2) << c.message;
    // A row refused alone; a header without the columns refuses the file.
    const bool header_fault = c.message.rfind("line 1:", 0) == 0;
    EXPECT_EQ(run.err, "dialguard: in.csv: " + c.message +
                           (header_fault ? "; nothing was imported\n"
                                         : "\ndialguard: in.csv: 1 bad row; nothing was imported (--skip-bad "
                                           "--rejects FILE imports the others)\n"));
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  }
}

// Empty fields past the header's columns (a tool that ends every row with
// a comma) hold nothing to lose.
TEST_F(ImportFormatsTest, EmptyFieldsPastTheHeaderAreTaken) {
  disk.set_file("in.csv", "number,real_name,handle\r\n5550109876,Bo Tran,Kite,,\r\n");
  auto run = run_cli(disk, {"import", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite"));
}

TEST_F(ImportFormatsTest, Cp437EncodingTakesTheBytesAsTheyAre) {
  disk.set_file("in.csv", "number,real_name,handle\r\n5550109876,Zo\x89,\xc9\xcd\xbb\r\n");
  auto run = run_cli(disk, {"import", "--encoding", "cp437", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Zo\x89", "\xc9\xcd\xbb"));
  // The same bytes are not UTF-8.
  disk.set_file("DGLIST.DAT", kAnnLines);
  EXPECT_EQ(
      run_cli(disk, {"import", "in.csv"}).err,
      "dialguard: in.csv: line 2, column 2: the real name holds a byte (0x89) that is not UTF-8 text\n"
      "dialguard: in.csv: not UTF-8 text; it may be Windows-1252 (--encoding cp1252) or a DOS program's code "
      "page 437 (--encoding cp437)\n"
      "dialguard: in.csv: 1 bad row; nothing was imported (--skip-bad --rejects FILE imports the others)\n");
}

TEST_F(ImportFormatsTest, DryRunReportsAndChangesNothing) {
  disk.set_file("in.csv",
                "number,real_name,handle\r\n"
                "5550101234,Di Shaw,Wren\r\n"    // on the list
                "5550109876,Bo Tran,Kite\r\n"    // would be added
                "5550109876,Bo Again,Kite\r\n"   // earlier in the import, in another batch
                "5550100000,Cy Park,Moth\r\n");  // would be added
  auto run = run_cli(disk, {"import", "--dry-run", "in.csv"},
                     [](CliEnvironment& environment) { environment.import_batch_rows = 1; });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "dialguard: in.csv: line 2: 5550101234 is already on the list; skipped\n"
            "dialguard: in.csv: line 4: 5550109876 is earlier in this import; skipped\n"
            "dialguard: import --dry-run: 2 would be added, 2 skipped\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
  EXPECT_FALSE(disk.locked("DGLIST.DAT"));
}

TEST_F(ImportFormatsTest, DuplicatesAcrossBatchesAreSkippedAsEarlierInTheImport) {
  disk.set_file("in.csv",
                "number,real_name,handle\r\n5550109876,Bo Tran,Kite\r\n5550100000,Cy Park,Moth\r\n"
                "5550109876,Bo Again,Kite\r\n5550101234,Ann Again,Quill\r\n");
  auto run =
      run_cli(disk, {"import", "in.csv"}, [](CliEnvironment& environment) { environment.import_batch_rows = 2; });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "dialguard: in.csv: line 4: 5550109876 is earlier in this import; skipped\n"
            "dialguard: in.csv: line 5: 5550101234 is already on the list; skipped\n"
            "dialguard: import: 2 added, 2 skipped\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"),
            kAnnLines + stored("5550109876", "Bo Tran", "Kite") + stored("5550100000", "Cy Park", "Moth"));
}

// Each batch is checked against the list before the lock and the lock taken
// after: a number another node adds in between is still caught.
TEST_F(ImportFormatsTest, ANumberAddedBetweenTheScanAndTheLockIsSkipped) {
  disk.set_file("in.csv",
                "number,real_name,handle\r\n5550109876,Bo Tran,Kite\r\n5550100000,Cy Park,Moth\r\n"
                "5550100001,Di,Wren\r\n");
  bool added = false;
  disk.watch_exclusive_locks([&](const std::string& path) {
    // Another node's add, just before this import's second batch gets the
    // lock (the first batch is on the list by then).
    const std::string bytes = disk.file(path);
    if (added || bytes.find("Bo Tran") == std::string::npos) return;
    disk.set_file(path, bytes + stored("5550100000", "Cy", "Owl"));
    added = true;
  });
  auto run =
      run_cli(disk, {"import", "in.csv"}, [](CliEnvironment& environment) { environment.import_batch_rows = 1; });
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err,
            "dialguard: in.csv: line 3: 5550100000 is already on the list; skipped\n"
            "dialguard: import: 2 added, 1 skipped\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite") +
                                         stored("5550100000", "Cy", "Owl") + stored("5550100001", "Di", "Wren"));
}

// A source that changes between the check of every row and the appends:
// the rows before the bad one stay, and the count says so.
TEST_F(ImportFormatsTest, ASourceThatTurnsBadAfterItsCheckStopsAtTheBadRow) {
  const std::string header = "number,real_name,handle\r\n";
  disk.set_file("in.csv", header + "5550109876,Bo Tran,Kite\r\n5550100000,Cy Park,Moth\r\n");
  disk.cap_reads(1);  // the second pass reads what the file holds as it goes
  bool changed = false;
  disk.watch_exclusive_locks([&](const std::string& path) {
    if (changed || path != "DGLIST.DAT") return;
    disk.set_file("in.csv", header + "5550109876,Bo Tran,Kite\r\n5550100000,Cy \x1b[2J,Moth\r\n");
    changed = true;
  });
  auto run =
      run_cli(disk, {"import", "in.csv"}, [](CliEnvironment& environment) { environment.import_batch_rows = 1; });
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "dialguard: in.csv: line 3: the real name holds a control character (U+001B)\n"
            "dialguard: import stopped at line 3: 1 added, 0 skipped\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite"));
}

TEST_F(ImportFormatsTest, StandardInputIsCopiedOnceAndReadTwice) {
  disk.set_standard_input(kSpreadsheet);
  auto run = run_cli(disk, {"import", "--digits", "-"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(disk.scratch_files(), 1);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite") +
                                         stored("5550100000", "Zo\x89 Park",
                                                "Z\x94"
                                                "e"));
  // A malformed row far down standard input: nothing added.
  disk.set_file("DGLIST.DAT", kAnnLines);
  disk.set_standard_input(kSpreadsheet + std::string(100000, '\n') + "Owl,,Cy,12\r\n");
  EXPECT_EQ(run_cli(disk, {"import", "--digits", "-"}).err,
            "dialguard: standard input: line 100004, column 4: the number has 2 digits, not 10\n"
            "dialguard: standard input: 1 bad row; nothing was imported (--skip-bad --rejects FILE imports the "
            "others)\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
}

TEST_F(ImportFormatsTest, ScratchFileThatCannotBeMadeIsNamed) {
  disk.set_standard_input(kSpreadsheet);
  disk.fail_call(testing::FileOperation::kCreate, 1, 70);
  auto run = run_cli(disk, {"import", "--digits", "-"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "dialguard: a scratch copy of standard input: Disk Write Protected (error 70)\n");
}

// Every byte but those no field can hold (CR, LF, Ctrl-Z), first, inside
// and last in a field, through export (UTF-8) and import into an empty list.
TEST_F(ImportFormatsTest, ExportThenImportKeepsEveryByteAFieldCanHold) {
  disk.set_file("DGLIST.DAT", "");
  PhoneList list(disk);
  StepsAsOne steps;
  std::vector<PhoneRecord> records;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '\n' || byte == '\r' || byte == 0x1A) continue;
    const std::string b(1, static_cast<char>(byte));
    std::string number = "555" + std::to_string(1000000 + byte);
    number[3] = b[0];
    records.push_back({number, "x" + b + "y" + b, b + "z"});
  }
  list.append_records(records, steps);
  const std::string original = disk.file("DGLIST.DAT");

  struct Case {
    std::vector<std::string> export_args, import_args;
    bool same_bytes;
  } cases[] = {
      {{"export"}, {"import", "copy.csv"}, true},
      {{"export", "--bom"}, {"import", "copy.csv"}, true},
      {{"export", "--format", "tsv"}, {"import", "copy.csv"}, false},  // not CSV
      // Bytes as they are: the control bytes are refused, as from any tool.
      {{"export", "--encoding", "cp437"}, {"import", "--encoding", "cp437", "copy.csv"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.export_args.back());
    auto exported = run_cli(disk, c.export_args);
    ASSERT_EQ(exported.status, 0);
    disk.set_file("copy.csv", exported.out);
    disk.set_file("copy.dat", "");
    std::vector<std::string> import_args = {"--list", "copy.dat"};
    import_args.insert(import_args.end(), c.import_args.begin(), c.import_args.end());
    auto imported = run_cli(disk, import_args);
    EXPECT_EQ(imported.status, c.same_bytes ? 0 : 2) << imported.err;
    EXPECT_EQ(disk.file("copy.dat"), c.same_bytes ? original : "");
  }
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// European spreadsheets write ';' between fields: the header row's
// separator is taken when it holds no comma, or --separator names one.
TEST_F(ImportFormatsTest, TheSeparatorIsTheHeaderRowsOrTheOneGiven) {
  const struct {
    std::string csv;
    std::vector<std::string> options;
    std::string stored_name;
  } cases[] = {
      {"number;real_name;handle\r\n5550109876;Tran, Bo;Kite\r\n", {}, "\"Tran, Bo\""},  // a comma in a field
      {"number\treal_name\thandle\n5550109876\tBo Tran\tKite\n", {}, "Bo Tran"},
      {"number|real_name|handle\r\n5550109876|\"Bo|Tran\"|Kite\r\n", {}, "Bo|Tran"},
      // A quoted name may hold the other separators.
      {"\"number;x\",real_name,handle\r\n5550109876,Bo;Tran,Kite\r\n",
       {"--columns", "number=number;x"},
       "Bo;Tran"},
      {"5550109876;Bo Tran;Kite\r\n", {"--no-header", "--separator", ";"}, "Bo Tran"},
      {"number\treal_name\thandle\r\n5550109876\tBo Tran\tKite\r\n", {"--separator", "tab"}, "Bo Tran"},
      // Given, it is used even when the header would say otherwise.
      {"a,b;number;real_name;handle\r\n1,2;5550109876;Bo Tran;Kite\r\n", {"--separator=;"}, "Bo Tran"},
  };
  for (const auto& c : cases) {
    disk.set_file("DGLIST.DAT", kAnnLines);
    disk.set_file("in.csv", c.csv);
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("in.csv");
    auto run = run_cli(disk, args);
    EXPECT_EQ(run.status, 0) << c.csv << run.err;
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", c.stored_name, "Kite")) << c.csv;
  }
}

TEST_F(ImportFormatsTest, AHeaderSplitByAnotherSeparatorNamesIt) {
  const struct {
    std::string header;
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      {"number;real_name;handle",
       {"--separator", ","},
       "its names are separated by ';': --separator ';' reads it"},
      // Commas beside ';' in the header: the comma is taken, and ';' named.
      {"number;real_name;handle,notes", {}, "its names are separated by ';': --separator ';' reads it"},
      {"number\treal_name\thandle",
       {"--separator", "|"},
       "its names are separated by TAB: --separator tab reads it"},
  };
  for (const auto& c : cases) {
    disk.set_file("in.csv", c.header + "\r\n5550109876;Bo Tran;Kite\r\n");
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("in.csv");
    auto run = run_cli(disk, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  auto wrong = run_cli(disk, {"import", "--separator", "x", "in.csv"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err,
            "dialguard: unknown value 'x' for --separator (',', ';', '|' or tab)\nTry 'dialguard --help'.\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
}

// The rejects file is UTF-8 whatever the source's encoding, keeps the
// source's separator, and holds one problem column however often its rows
// are rejected again.
TEST_F(ImportFormatsTest, RejectsAreUtf8WithOneProblemColumn) {
  disk.set_file("in.csv",
                "Telefon;Name;Alias\r\n555-010-9876;Jos\xe9 \x93X\x94;jx\r\n5550100000;Zo\xeb;Z\r\n");  // cp1252
  const std::vector<std::string> columns = {"--columns", "number=Telefon,real_name=Name,handle=Alias"};
  std::vector<std::string> args = {"import",     "--encoding", "cp1252", "--transliterate",
                                   "--skip-bad", "--rejects",  "bad.csv"};
  args.insert(args.end(), columns.begin(), columns.end());
  args.push_back("in.csv");
  auto run = run_cli(disk, args);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string rejected_row = ";555-010-9876;Jos\u00e9 \u201cX\u201d;jx\r\n";
  EXPECT_EQ(disk.file("bad.csv"),
            "problem;Telefon;Name;Alias\r\n"
            "\"line 2, column 1: the number must be 10 characters, not 12\"" +
                rejected_row);
  // Rejected again, from the rejects file itself (UTF-8 now).
  args = {"import", "--transliterate", "--skip-bad", "--rejects", "bad2.csv"};
  args.insert(args.end(), columns.begin(), columns.end());
  args.push_back("bad.csv");
  run = run_cli(disk, args);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(disk.file("bad2.csv"),
            "problem;Telefon;Name;Alias\r\n"
            "\"line 2, column 2: the number must be 10 characters, not 12\"" +
                rejected_row);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550100000", "Zo\x89", "Z"));
}

// --transliterate names each change of a field once, with the text the
// list gives back, also where the list's own form changes it further.
TEST_F(ImportFormatsTest, TransliterationIsToldOnceAsTheListHoldsIt) {
  disk.set_file("in.csv",
                "number,real_name,handle\r\n5550109876,\u0141ukasz,\u201cAce\u201d\r\n"
                "5550109877,\"\u201cCy \"\"the\"\" man\u201d\",Owl\r\n");
  auto run = run_cli(disk, {"import", "--transliterate", "in.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      run.err,
      "dialguard: in.csv: line 2: the real name is stored as 'Lukasz' ('\u0141' (U+0141) as 'L'); the handle "
      "is stored as ''Ace'' ('\u201c' (U+201C) as \"'\", '\u201d' (U+201D) as \"'\")\n"
      "dialguard: in.csv: line 3: the real name is stored as ''Cy 'the' man'' ('\u201c' (U+201C) as \"'\", "
      "'\u201d' (U+201D) as \"'\", '\"' as \"'\")\n"
      "dialguard: import: 2 added, 0 skipped\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"),
            kAnnLines + stored("5550109876", "Lukasz", "'Ace'") + stored("5550109877", "'Cy 'the' man'", "Owl"));
}

// A missing list is said before any row is read, with what starts one;
// import --create starts an empty one (a dry run only says it would).
TEST(ImportIntoNoList, IsRefusedFirstUnlessCreateStartsOne) {
  MemoryFileSystem disk;
  disk.set_file("in.csv", "number,real_name,handle\r\n5550109876,Bo Tran,Kite\r\n555,Cy,Owl\r\n");
  auto refused = run_cli(disk, {"import", "in.csv"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "dialguard: DGLIST.DAT: there is no phone list here yet; nothing was imported (start one with "
            "'dialguard init NUMBER --real-name NAME --handle HANDLE', the sysop's own record, or import "
            "--create)\n");  // the bad row 3 is not reached
  auto bad = run_cli(disk, {"import", "--create", "in.csv"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_FALSE(disk.exists("DGLIST.DAT"));  // nothing imported, nothing started
  auto dry = run_cli(disk, {"import", "--create", "--dry-run", "--skip-bad", "--rejects", "bad.csv", "in.csv"});
  EXPECT_EQ(dry.status, 1) << dry.err;
  EXPECT_NE(
      dry.err.find("dialguard: import --dry-run: DGLIST.DAT would be started, empty, first\n"
                   "dialguard: import --dry-run: 1 would be added, 0 skipped, 1 bad (would be in bad.csv)\n"),
      std::string::npos)
      << dry.err;
  EXPECT_FALSE(disk.exists("DGLIST.DAT"));
  auto created = run_cli(disk, {"import", "--create", "--skip-bad", "--rejects", "bad.csv", "in.csv"});
  EXPECT_EQ(created.status, 1) << created.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), stored("5550109876", "Bo Tran", "Kite"));
  // With nothing to add, the list is started all the same.
  MemoryFileSystem empty;
  empty.set_file("in.csv", "number,real_name,handle\r\n");
  EXPECT_EQ(run_cli(empty, {"import", "--create", "in.csv"}).status, 0);
  EXPECT_EQ(empty.file("DGLIST.DAT"), "");
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// With no locale (a BBS event) and no --encoding, a row of well-formed
// UTF-8 is read as UTF-8, any other as the list's own bytes; its rejects
// file holds each row as UTF-8.
TEST_F(ImportFormatsTest, WithoutALocaleUtf8RowsAreUtf8AndOthersTheListsBytes) {
  disk.set_file("in.csv",
                "number,real_name,handle\r\n5550109876,Jos\u00e9,jx\r\n5550109877,Jos\x82,jy\r\n"
                "555,Zo\u00eb,z\r\n555,Zo\x89,z\r\n");
  auto run = run_cli(disk, {"import", "--skip-bad", "--rejects", "bad.csv", "in.csv"},
                     [](CliEnvironment& environment) { environment.locale_utf8 = [] { return false; }; });
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"),
            kAnnLines + stored("5550109876", "Jos\x82", "jx") + stored("5550109877", "Jos\x82", "jy"));
  EXPECT_EQ(disk.file("bad.csv"),
            "problem,number,real_name,handle\r\n"
            "\"line 4, column 1: the number must be 10 characters, not 3\",555,Zo\u00eb,z\r\n"
            "\"line 5, column 1: the number must be 10 characters, not 3\",555,Zo\u00eb,z\r\n");
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// Read as UTF-8, a row with bytes that are not goes to the rejects file
// converted from the encoding they likely are, its UTF-8 kept: the file is
// UTF-8 throughout, and once mended imports without --encoding.
TEST_F(ImportFormatsTest, ARowThatIsNotUtf8IsConvertedInTheRejectsFile) {
  disk.set_file("in.csv",
                "number,real_name,handle\r\n"
                "5550109876,Jos\xe9,jx\r\n"    // Windows-1252 'é'
                "555,Zo\u00eb,\x93Z\x94\r\n"   // UTF-8 'ë', Windows-1252 quotes
                "5550109877,\x90ric,er\r\n");  // 0x90: code page 437's 'É'
  auto run = run_cli(disk, {"import", "--skip-bad", "--rejects", "bad.csv", "in.csv"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(
      disk.file("bad.csv"),
      "problem,number,real_name,handle\r\n"
      "\"line 2, column 2: the real name holds a byte (0xE9) that is not UTF-8 text\",5550109876,Jos\u00e9,jx\r\n"
      "\"line 3, column 3: the handle holds a byte (0x93) that is not UTF-8 text\",555,Zo\u00eb,\u201cZ\u201d\r\n"
      "\"line 4, column 2: the real name holds a byte (0x90) that is not UTF-8 text\",5550109877,\u00c9ric,"
      "er\r\n");
  disk.set_file("bad.csv", disk.file("bad.csv").replace(disk.file("bad.csv").find(",555,"), 5, ",5550100000,"));
  run = run_cli(disk, {"import", "--transliterate", "bad.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Jos\x82", "jx") +
                                         stored("5550100000", "Zo\x89", "'Z'") +
                                         stored("5550109877", "\x90ric", "er"));
}

}  // namespace
}  // namespace dg
