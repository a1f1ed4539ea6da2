// The outputs the command line writes by name (export's workbook, import's
// rejects file): what stands at the name decides whether it is replaced,
// and standard output takes the output whole or not at all.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/fakes/fixed_host.h"

namespace dg {
namespace {

using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

// Writes its rows as text ("number|real_name|handle" lines).
struct TextWorkbooks final : Spreadsheets {
  // Keeps its rows in its own text and shares nothing with the struct around it, so repeated
  // exports through one TextWorkbooks each start from an empty book.
  struct Book final : SpreadsheetFile {
    void add_row(std::span<const std::string_view> cells) override {
      // The separator depends on the index and not on the text so far, so an empty first cell
      // keeps its place: {"", "a"} gives "|a".
      for (std::size_t i = 0; i < cells.size(); ++i) text += (i == 0 ? "" : "|") + std::string(cells[i]);
      text += '\n';
    }
    void finish(File& out) override { out.write(text.data(), text.size()); }
    std::string text;
  };
  std::unique_ptr<SpreadsheetFile> create() override { return std::make_unique<Book>(); }
};

// Must match the record that the fixture's constructor puts on the list; a change to one needs the
// other.
const std::string kWorkbook = "number|real_name|handle\n5550109876|Bo Tran|Kite\n";
const std::string kHeader = "number,real_name,handle\r\n";

class GuardedOutputTest : public ::testing::Test {
 protected:
  GuardedOutputTest() { disk.set_file("DGLIST.DAT", stored("5550109876", "Bo Tran", "Kite")); }
  // Passes books and host by address, so settings made on the fixture, such as DIALGUARD_LOG, take
  // effect in the next run.
  testing::CliRun run(std::vector<std::string> args) {
    return run_cli(disk, std::move(args), [&](CliEnvironment& environment) {
      environment.spreadsheets = &books;
      environment.host = &host;
    });
  }
  testing::CliRun export_to(const std::string& path) { return run({"export", "--format", "xlsx", "-o", path}); }
  MemoryFileSystem disk;
  TextWorkbooks books;
  testing::FixedHost host;
};

TEST_F(GuardedOutputTest, ANewNameIsMadeAndAnOldFileOfOursIsReplacedWhole) {
  auto result = export_to("out.xlsx");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(disk.file("out.xlsx"), kWorkbook);
  // The old text is longer than the 48 bytes of kWorkbook, so writing over it without cutting it
  // short would leave a tail behind.
  disk.set_file("out.xlsx", "an older export, longer than the new one by far ...............................");
  // Taken after set_file(), so any change of identity comes from the export itself.
  const auto before = disk.identity_of("out.xlsx");
  result = export_to("out.xlsx");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(disk.file("out.xlsx"), kWorkbook);
  EXPECT_NE(disk.identity_of("out.xlsx"), before) << "a new file put in its place, never written into";
}

TEST_F(GuardedOutputTest, WhatIsNotARegularFileOfOneNameOfOursIsRefusedAndLeftAlone) {
  // The program's own files are ordinary files of the user, so kind, owner and link count would
  // let them be replaced. They have to be recognised by their role, and changes.log has its role
  // only through DIALGUARD_LOG.
  disk.set_file("DGBANS.DAT", "900^\r\n");
  disk.set_file("DGLIST.LCK", "");
  disk.set_file("changes.log", "");
  host.variables["DIALGUARD_LOG"] = "changes.log";
  struct Case {
    std::string name;
    // Sets up the name just before its own run. It is empty for the files that already stand on
    // the disk.
    std::function<void()> plant;
    std::string reason;
  } cases[] = {
      {"dir", [&] { disk.set_name_facts("dir", NameFacts::Kind::kFolder); }, "is a folder; name a file in it"},
      {"link.xlsx", [&] { disk.set_name_facts("link.xlsx", NameFacts::Kind::kSymbolicLink); },
       "is a symbolic link; an output is never written through one or put in its place"},
      {"fifo", [&] { disk.set_name_facts("fifo", NameFacts::Kind::kNamedPipe); },
       "is a named pipe, which an output never replaces ('-' writes to standard output)"},
      {"/dev/null", [&] { disk.set_name_facts("/dev/null", NameFacts::Kind::kDevice, false, "root"); },
       "is a device, which an output never replaces ('-' writes to standard output)"},
      {"sock", [&] { disk.set_name_facts("sock", NameFacts::Kind::kSocket); },
       "is a socket, which an output never replaces"},
      {"twice.xlsx",
       [&] {
         // Gives the name a file before its link count is set to 2, so the count is the one thing
         // that sets it apart from a replaceable file.
         disk.set_file("twice.xlsx", "x");
         disk.set_links("twice.xlsx", 2);
       },
       "has 2 names (hard links); an output replaces only a file of one name"},
      {"theirs.xlsx",
       [&] {
         disk.set_file("theirs.xlsx", "x");
         disk.set_name_facts("theirs.xlsx", NameFacts::Kind::kRegularFile, false, "mallory");
       },
       "is mallory's; an output replaces only a file of your own"},
      {"DGLIST.DAT", [] {}, "is the list (DGLIST.DAT), which an output never replaces"},
      {"DGLIST.LCK", [] {}, "is the list's lock file (DGLIST.LCK), which an output never replaces"},
      {"DGBANS.DAT", [] {}, "is the ban file (DGBANS.DAT), which an output never replaces"},
      {"changes.log", [] {}, "is the change log (changes.log), which an output never replaces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant();
    // Identity and bytes are both recorded, since a new file with the same bytes put in the old
    // one's place would pass a check of the bytes alone.
    const auto before = disk.identity_of(c.name);
    const std::string bytes = disk.file(c.name);
    auto result = export_to(c.name);
    EXPECT_EQ(result.status, 2);
    // The whole of standard error is compared, so a refusal must be exactly one line that gives
    // the name as typed and the reason.
    EXPECT_EQ(result.err, "dialguard: " + c.name + ": " + c.reason + "\n");
    EXPECT_EQ(disk.identity_of(c.name), before);
    EXPECT_EQ(disk.file(c.name), bytes);
  }
  // Looks at the list once more after all the refused exports, not just after the one aimed at it.
  EXPECT_EQ(disk.file("DGLIST.DAT"), stored("5550109876", "Bo Tran", "Kite"));
}

TEST_F(GuardedOutputTest, StandardOutputTakesTheWholeOutputWhereItIsNoTerminal) {
  for (const std::string name : {"-", "/dev/stdout"}) {
    // Every run expects exactly one workbook on standard output, so the checks count on
    // set_standard_output() starting it empty again.
    for (StandardOutputKind kind : {StandardOutputKind::kPipe, StandardOutputKind::kRegularFile}) {
      disk.set_standard_output(kind);
      auto result = export_to(name);
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_EQ(disk.standard_output(), kWorkbook);
      EXPECT_FALSE(disk.exists(name)) << "no file named " << name;
    }
    // A terminal is refused before any byte is sent, under either name.
    disk.set_standard_output(StandardOutputKind::kTerminal);
    auto result = export_to(name);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "dialguard: standard output is a terminal; send the output to a file (> FILE) or a pipe\n");
    EXPECT_EQ(disk.standard_output(), "");
  }
}

TEST_F(GuardedOutputTest, AnEarlierRejectsFileIsReplacedAndADryRunOnlySaysWhatItWouldWrite) {
  disk.set_file("in.csv", kHeader + "5550101234,Ann Lee,Quill\r\n55501,Cy,Moth\r\n");
  disk.set_file("bad.csv", "an earlier run's rejects\r\n");
  auto result = run({"import", "--dry-run", "--skip-bad", "--rejects", "bad.csv", "in.csv"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("dialguard: import --dry-run: would write 1 bad row to bad.csv\n"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("(would be in bad.csv)"), std::string::npos) << result.err;
  // The dry run names bad.csv in its messages but must leave the earlier rejects there untouched.
  EXPECT_EQ(disk.file("bad.csv"), "an earlier run's rejects\r\n");
  const std::string rejects =
      "problem,number,real_name,handle\r\n\"line 3, column 1: the number must be 10 characters, not 5\",55501,Cy,"
      "Moth\r\n";
  // The second pass meets the file the first one left. Equal content both times shows it is
  // replaced and not added to.
  for (int run_number = 0; run_number < 2; ++run_number) {
    // Empties the list, or the second pass would find 5550101234 already there and take another
    // path than the first.
    disk.set_file("DGLIST.DAT", "");
    result = run({"import", "--skip-bad", "--rejects", "bad.csv", "in.csv"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(disk.file("bad.csv"), rejects);
  }
  disk.set_standard_output(StandardOutputKind::kPipe);
  disk.set_file("DGLIST.DAT", "");
  result = run({"import", "--skip-bad", "--rejects", "/dev/stdout", "in.csv"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(disk.standard_output(), rejects);
}

TEST_F(GuardedOutputTest, ARejectedRowOfAnyLengthGoesToTheRejectsFileWithoutBeingHeldWhole) {
  // One MiB, far over the limit of 255 characters, so the row is refused partway through its
  // second field.
  const std::string long_name(std::size_t{1} << 20, 'x');
  disk.set_file("in.csv", kHeader + "5550101234," + long_name + ",Quill\r\n5550107777,Cy,Moth\r\n");
  disk.set_file("DGLIST.DAT", "");
  auto result = run({"import", "--skip-bad", "--rejects", "bad.csv", "in.csv"});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("in.csv: line 2, column 2: the real name is longer than 255 characters"),
            std::string::npos)
      << result.err;
  // The rejects file must give back the name in full, although the import refused it for its
  // length; the part past the limit may not be dropped.
  EXPECT_EQ(disk.file("bad.csv"),
            "problem,number,real_name,handle\r\n\"line 2, column 2: the real name is longer than 255 "
            "characters\",5550101234," +
                long_name + ",Quill\r\n");
  // The row is over 1 MiB, which is 8 times 128 KiB, so under this limit it takes at least 9
  // writes. A row gathered whole and written at once would exceed it.
  EXPECT_LE(disk.largest_write(), std::size_t{128} * 1024);
}

}  // namespace
}  // namespace dg
