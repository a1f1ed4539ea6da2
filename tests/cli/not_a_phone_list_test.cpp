// The command line's appenders refuse a file that does not read as a phone
// list (a CSV named by --list, a list of other-length numbers) before they
// write anything; --any-file appends all the same, and an empty file is a
// list.
#include <gtest/gtest.h>

#include "tests/cli/cli_runner.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::kAnnLines;
using testing::kBoLines;
using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

const std::string kCsv = "number,real_name,handle\r\n5551117777,A,B\r\n";
const std::string kCsvRows = "number,real_name,handle\r\n5550109876,Bo Tran,Kite\r\n";

TEST(NotAPhoneListTest, AppendersRefuseAFileThatIsNotAListAndChangeNothing) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> arguments;
    std::string refusal;  // the first line on standard error
  };
  const std::string csv_refusal =
      "dialguard: users.csv: not a phone list: record 1's number line is 'number,real_name,handle' (10 characters "
      "expected); "
      "--any-file writes to it anyway\n";
  const Case cases[] = {
      {"add to a CSV", kCsv, {"--list", "users.csv", "add", "5550109876", "Bo Tran", "Kite"}, csv_refusal},
      {"add --force to a CSV",
       kCsv,
       {"--list", "users.csv", "add", "--force", "5550109876", "Bo", "K"},
       csv_refusal},
      {"import into a CSV", kCsv, {"--list", "users.csv", "import", "rows.csv"}, csv_refusal},
      {"a record of 12 characters",
       kAnnLines + stored("555-010-1234", "Cy", "Owl"),
       {"--list", "users.csv", "add", "5550109876", "Bo Tran", "Kite"},
       "dialguard: users.csv: not a phone list: record 2's number line is '555-010-1234' (10 characters "
       "expected); "
       "--any-file writes to it anyway\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    disk.set_file("users.csv", c.file);
    disk.set_file("rows.csv", kCsvRows);
    auto run = run_cli(disk, c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.refusal);
    EXPECT_EQ(disk.file("users.csv"), c.file);
  }
}

// The list is judged by its lines, three to a record, as its end is: a
// name stored with a comma, as a DOS tool typed it, or a number in double
// quotes keeps a list a list. (--force: the duplicate scan reads such a
// list by the field rules, which end inside it.)
TEST(NotAPhoneListTest, ACommaOrQuoteInARecordNeverMakesAListOdd) {
  const std::string lists[] = {
      kAnnLines + "5550106666\r\nLee, Ann\r\nOwl\r\n" + kAnnLines,
      kAnnLines + "\"5550106666\"\r\n\"Ace\r\nOwl\r\n",
  };
  for (const std::string& list : lists) {
    MemoryFileSystem disk;
    disk.set_file("DGLIST.DAT", list);
    auto run = run_cli(disk, {"add", "--force", "5550109876", "Bo Tran", "Kite"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(disk.file("DGLIST.DAT"), list + stored("5550109876", "Bo Tran", "Kite"));
  }
}

TEST(NotAPhoneListTest, AnyFileAppendsAllTheSameAndAnEmptyFileIsAList) {
  MemoryFileSystem disk;
  disk.set_file("users.csv", kCsv);
  auto forced = run_cli(disk, {"--list", "users.csv", "add", "--any-file", "5550109876", "Bo Tran", "Kite"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(disk.file("users.csv"), kCsv + kBoLines);

  disk.set_file("DGLIST.DAT", "");
  auto added = run_cli(disk, {"add", "5550109876", "Bo Tran", "Kite"});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"), kBoLines);
}

}  // namespace
}  // namespace dg
