// check, add and remove --drop-file: the caller taken from the drop file a
// BBS wrote for its new-user event, compared on digits, stored as 10
// digits, and never the password.
#include <gtest/gtest.h>

#include <map>

#include "tests/cli/cli_runner.h"
#include "tests/fakes/fixed_host.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::FixedHost;
using testing::kAnnLines;
using testing::MemoryFileSystem;
using testing::stored;

// A 52-line DOOR.SYS for the caller Bo Tran (alias Kite), CR LF ended.
std::string door_sys(const std::string& home_phone, const std::string& data_phone = "") {
  // The keys are line numbers counted from 1. The subcommands find fields by line, so the
  // positions matter: name on 10, phones on 12 and 13, password on 14, alias on 36.
  std::map<int, std::string> lines = {{1, "COM0:"},     {4, "1"},        {10, "Bo Tran"}, {12, home_phone},
                                      {13, data_phone}, {14, "HUNTER2"}, {19, "60"},      {36, "Kite"}};
  std::string bytes;
  // A line without an entry still gets its CR LF, which keeps the later fields on their numbers.
  // count is asked first so that lines[n] does not insert empty entries.
  for (int n = 1; n <= 52; ++n) bytes += (lines.count(n) ? lines[n] : "") + "\r\n";
  return bytes;
}

// Each test puts a drop file on the in-memory disk, runs a subcommand through run() and compares
// the list's bytes afterwards. The disk and the host last for the whole test, so successive runs
// build on one another. SetUp leaves Ann as the only record and names a change log, which lets a
// test look for the password there.
class DropFileSubcommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.set_file("DGLIST.DAT", kAnnLines);
    host.variables["DIALGUARD_LOG"] = "changes.log";
  }
  testing::CliRun run(std::vector<std::string> args) {
    // The callback form of run_cli is used because only it can set the host; the lock wait keeps
    // the 100 ms given there.
    return testing::run_cli(disk, std::move(args),
                            [this](CliEnvironment& environment) { environment.host = &host; });
  }
  MemoryFileSystem disk;
  FixedHost host;
};

TEST_F(DropFileSubcommandsTest, AddStoresTheTenDigitsWithTheRealNameAndHandle) {
  // The file is stored as door.sys but asked for as DOOR.SYS, so the lookup must ignore case. The
  // dashes in the phone must be gone from the stored record.
  disk.set_file("node1/door.sys", door_sys("555-010-9876"));
  auto added = run({"add", "--drop-file", "node1/DOOR.SYS"});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.err, "");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite"));
  EXPECT_EQ(disk.file("changes.log").find("HUNTER2"), std::string::npos);

  // A second event for the same caller is the duplicate add refuses.
  auto again = run({"add", "--drop-file", "node1/DOOR.SYS"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite"));
}

TEST_F(DropFileSubcommandsTest, CheckAndRemoveCompareOnDigits) {
  // Each side carries punctuation once: here the list has dashes for Bo, and the next drop file
  // has brackets and a dot for Ann, whose listed number is plain.
  disk.set_file("DGLIST.DAT", kAnnLines + stored("555-010-9876", "Bo Tran", "Kite"));
  disk.set_file("DOOR.SYS", door_sys("(555) 010.1234"));
  auto checked = run({"check", "--drop-file", "DOOR.SYS"});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out, "5550101234\tAnn Lee\tQuill\n");

  disk.set_file("DOOR.SYS", door_sys("5550109876"));
  auto removed = run({"remove", "--drop-file", "DOOR.SYS"});
  EXPECT_EQ(removed.status, 0);
  // The removed record is printed as the list held it, dashes included, not as the drop file
  // spelled it.
  EXPECT_EQ(removed.out, "555-010-9876\tBo Tran\tKite\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);

  // The drop file still names Bo, but his record is gone, so the same lookup now ends with 1.
  EXPECT_EQ(run({"check", "--drop-file", "DOOR.SYS"}).status, 1);
}

TEST_F(DropFileSubcommandsTest, BanOnTheDigitsIsFound) {
  // The ban is written in bare digits while the caller's phone reads 555-010-9876; compared as
  // text, the dash after 555 would already differ.
  disk.set_file("DGBANS.DAT", "555010^\tfraud ring\r\n");
  disk.set_file("DOOR.SYS", door_sys("555-010-9876"));
  auto checked = run({"check", "--drop-file", "DOOR.SYS"});
  // The caller is not on the list either, which alone would give 1; the ban's 3 takes precedence.
  EXPECT_EQ(checked.status, 3);
  auto added = run({"add", "--drop-file", "DOOR.SYS"});
  EXPECT_EQ(added.status, 3);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
}

TEST_F(DropFileSubcommandsTest, NoUsableNumberIsStatus2NamingTheFileAndLine) {
  const struct {
    std::string file;
    std::string bytes;
    std::string message;
  } cases[] = {
      // The placeholder of a BBS that keeps no phone, and a real name on line 13.
      {"DOOR.SYS", door_sys("123-456-7890", "BO TRAN"),
       "dialguard: add: DOOR.SYS: no phone number on line 12 or 13\n"},
      {"XTRN.DAT", "Bo Tran\nOur Board\n", "dialguard: add: XTRN.DAT: no phone number on line 18\n"},
      {"DOOR.SYS", door_sys("555-010-98765"),
       "dialguard: add: DOOR.SYS line 12: the number holds 11 digits, not 10; nothing was stored\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    disk.set_file(c.file, c.bytes);
    auto added = run({"add", "--drop-file", c.file});
    EXPECT_EQ(added.status, 2);
    EXPECT_EQ(added.err, c.message);
    // The list must be untouched after each case, which also keeps the cases independent of their
    // order.
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
    EXPECT_EQ(added.err.find("HUNTER2"), std::string::npos);
  }
}

TEST_F(DropFileSubcommandsTest, WrongUseIsStatus2) {
  disk.set_file("DOOR.SYS", door_sys("5550109876"));
  // This file exists, so its refusal is about the kind of file; node9/DOOR.SYS is the one that is
  // absent.
  disk.set_file("DORINFO1.DEF", "Our Board\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"check", "--drop-file", "DOOR.SYS", "5550109876"},
       "dialguard: check takes the caller from --drop-file or the operands, not both\nTry 'dialguard --help'.\n"},
      {{"add", "--drop-file", "DORINFO1.DEF"},
       "dialguard: add: DORINFO1.DEF: not a drop file this reads (DOOR.SYS or XTRN.DAT)\n"},
      {{"remove", "--drop-file", "node9/DOOR.SYS"}, "dialguard: node9/DOOR.SYS: File Not Found (error 53)\n"},
  };
  for (const auto& c : cases) {
    auto run_result = run(c.args);
    EXPECT_EQ(run_result.status, 2);
    EXPECT_EQ(run_result.err, c.message);
  }
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
}

TEST_F(DropFileSubcommandsTest, CodePageNamesFromADosBbsAreStoredAsTheirBytes) {
  // "José" as a DOS BBS writes it: é is 0x82 in code page 437, not UTF-8.
  std::string bytes = door_sys("5550109876");
  bytes.replace(bytes.find("Bo Tran"), 7, "Jos\x82");
  disk.set_file("DOOR.SYS", bytes);
  ASSERT_EQ(run({"add", "--drop-file", "DOOR.SYS"}).status, 0);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Jos\x82", "Kite"));
}

}  // namespace
}  // namespace dg
