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
  std::map<int, std::string> lines = {{1, "COM0:"},     {4, "1"},        {10, "Bo Tran"}, {12, home_phone},
                                      {13, data_phone}, {14, "HUNTER2"}, {19, "60"},      {36, "Kite"}};
  std::string bytes;
  for (int n = 1; n <= 52; ++n) bytes += (lines.count(n) ? lines[n] : "") + "\r\n";
  return bytes;
}

// Each test starts with the sample list, no ban file and a change log switched on through the
// environment, so that what add writes to the log can be read back.
class DropFileSubcommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.set_file("DGLIST.DAT", kAnnLines);
    host.variables["DIALGUARD_LOG"] = "changes.log";
  }
  // Uses the run_cli that takes a function, because the host with its variables has to be put into
  // the environment before the command runs.
  testing::CliRun run(std::vector<std::string> args) {
    return testing::run_cli(disk, std::move(args),
                            [this](CliEnvironment& environment) { environment.host = &host; });
  }
  MemoryFileSystem disk;
  FixedHost host;
};

TEST_F(DropFileSubcommandsTest, AddStoresTheTenDigitsWithTheRealNameAndHandle) {
  // The file is stored as door.sys and asked for as DOOR.SYS, so this also shows that the name is
  // found in another letter case.
  disk.set_file("node1/door.sys", door_sys("555-010-9876"));
  auto added = run({"add", "--drop-file", "node1/DOOR.SYS"});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.err, "");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite"));
  // The log is a second place where the password could end up, besides the list compared above.
  EXPECT_EQ(disk.file("changes.log").find("HUNTER2"), std::string::npos);

  // A second event for the same caller is the duplicate add refuses.
  auto again = run({"add", "--drop-file", "node1/DOOR.SYS"});
  // The refusal is status 1, and the list below must still hold the caller once.
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Bo Tran", "Kite"));
}

TEST_F(DropFileSubcommandsTest, CheckAndRemoveCompareOnDigits) {
  // The punctuation differs on both sides: Bo's number has hyphens in the list and none in the
  // drop file, while Ann's has brackets and a dot in the drop file and none in the list. Both must
  // match, so both sides are reduced to digits.
  disk.set_file("DGLIST.DAT", kAnnLines + stored("555-010-9876", "Bo Tran", "Kite"));
  disk.set_file("DOOR.SYS", door_sys("(555) 010.1234"));
  auto checked = run({"check", "--drop-file", "DOOR.SYS"});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out, "5550101234\tAnn Lee\tQuill\n");

  disk.set_file("DOOR.SYS", door_sys("5550109876"));
  auto removed = run({"remove", "--drop-file", "DOOR.SYS"});
  EXPECT_EQ(removed.status, 0);
  // The record is printed as it was stored, with its hyphens, not as the drop file spells the
  // number.
  EXPECT_EQ(removed.out, "555-010-9876\tBo Tran\tKite\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);

  // The same drop file now finds nobody, which shows that the record is gone and not just
  // reported.
  EXPECT_EQ(run({"check", "--drop-file", "DOOR.SYS"}).status, 1);
}

TEST_F(DropFileSubcommandsTest, BanOnTheDigitsIsFound) {
  // The pattern has digits only, and 555-010-9876 matches it because it is compared as 5550109876.
  disk.set_file("DGBANS.DAT", "555010^\tfraud ring\r\n");
  disk.set_file("DOOR.SYS", door_sys("555-010-9876"));
  auto checked = run({"check", "--drop-file", "DOOR.SYS"});
  // This caller is not on the list, so the ban alone is enough for status 3.
  EXPECT_EQ(checked.status, 3);
  auto added = run({"add", "--drop-file", "DOOR.SYS"});
  // add looks at the bans as well and stores nothing for a banned caller.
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
    EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
    EXPECT_EQ(added.err.find("HUNTER2"), std::string::npos);
  }
}

// check answers on the number alone: a line it does not use, however odd
// or long, never turns a ban (3) or a new caller (1) into an error (2).
// add needs the names too, so an unusable name is still refused there.
TEST_F(DropFileSubcommandsTest, LinesNotUsedNeverChangeTheAnswer) {
  const std::string sound = door_sys("555-222-3333");
  // Replaces the text of one line and leaves its CR LF alone, so that the lines after it keep
  // their numbers.
  auto with_line = [&](int line, const std::string& text) {
    std::string bytes;
    std::size_t at = 0;
    for (int n = 1; n < line; ++n) at = sound.find('\n', at) + 1;
    bytes = sound;
    bytes.replace(at, sound.find('\r', at) - at, text);
    return bytes;
  };
  const struct {
    const char* comment;
    std::string bytes;
    int add_status;
  } cases[] = {
      {"a DEL in the real name", with_line(10, "Bo\x7fTran"), 2},
      {"a control byte in the alias", with_line(36, "Ki\x01te"), 2},
      {"a location line of a mebibyte", with_line(11, std::string(1 << 20, 'x')), 0},
      {"an odd byte on a line nobody reads", with_line(30, "\x1b[2J"), 0},
      {"the password line as long as it likes", with_line(14, std::string(100000, 'p')), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    // A row whose add succeeds leaves the caller on the list, and check would then answer 0 in the
    // next row instead of 1.
    disk.set_file("DGLIST.DAT", kAnnLines);
    disk.set_file("DOOR.SYS", c.bytes);
    if (disk.exists("DGBANS.DAT")) disk.remove("DGBANS.DAT");
    EXPECT_EQ(run({"check", "-q", "--drop-file", "DOOR.SYS"}).status, 1);
    // 555222^ covers the caller's 5552223333.
    disk.set_file("DGBANS.DAT", "555222^\r\n");
    EXPECT_EQ(run({"check", "-q", "--drop-file", "DOOR.SYS"}).status, 3);
    // The ban has to go before add runs: otherwise add would answer 3 and the row would say
    // nothing about the names.
    disk.remove("DGBANS.DAT");
    EXPECT_EQ(run({"add", "--drop-file", "DOOR.SYS"}).status, c.add_status);
  }
}

// check, remove and add take the number from the same line and refuse the
// same numbers.
TEST_F(DropFileSubcommandsTest, CheckRemoveAndAddAgreeOnTheNumber) {
  const struct {
    const char* comment;
    std::string file;
    std::string bytes;
    std::string check_message;  // "": status 1, not on the list
  } cases[] = {
      {"no phone on line 12, a short number on 13", "DOOR.SYS", door_sys("no phone", "555-0101"),
       "dialguard: check: DOOR.SYS line 13: the number holds 7 digits, not 10, so no record can hold it\n"},
      {"a name on line 13 is no number", "DOOR.SYS", door_sys("", "Agent 007"),
       "dialguard: check: DOOR.SYS: no phone number on line 12 or 13\n"},
      {"a home phone too long for a field", "DOOR.SYS", door_sys(std::string(5000, '5')),
       "dialguard: check: DOOR.SYS: line 12 is longer than 4096 bytes, which no phone number is\n"},
      {"DOOR32.SYS has no phone", "DOOR32.SYS", "0\r\n0\r\n38400\r\nOur BBS 1.0\r\n1\r\nBo Tran\r\nKite\r\n",
       "dialguard: check: DOOR32.SYS: DOOR32.SYS carries no phone number (dialguard door --new-user asks the "
       "caller for one)\n"},
      {"the data phone when the home phone is blank", "DOOR.SYS", door_sys("", "(555) 777-1212"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    disk.set_file(c.file, c.bytes);
    auto checked = run({"check", "--drop-file", c.file});
    // An empty message stands for a usable number that no record holds, so status 1 is expected
    // here and from remove.
    EXPECT_EQ(checked.status, c.check_message.empty() ? 1 : 2);
    EXPECT_EQ(checked.err, c.check_message);
    const int expected = c.check_message.empty() ? 1 : 2;
    EXPECT_EQ(run({"remove", "--drop-file", c.file}).status, expected);
    // add comes last because it stores the caller when the number is usable; run earlier, it would
    // make check and remove find a record.
    EXPECT_EQ(run({"add", "--drop-file", c.file}).status, c.check_message.empty() ? 0 : 2);
    // Takes out what add may have stored, so that the next row starts from the same list.
    disk.set_file("DGLIST.DAT", kAnnLines);
  }
}

// Only the first row is a mistake in the command line itself and gets the hint; the other two
// concern the file and do not. DORINFO1.DEF is put on the disk so that it is refused for its kind
// and not as missing.
TEST_F(DropFileSubcommandsTest, WrongUseIsStatus2) {
  disk.set_file("DOOR.SYS", door_sys("5550109876"));
  disk.set_file("DORINFO1.DEF", "Our Board\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"check", "--drop-file", "DOOR.SYS", "5550109876"},
       "dialguard: check takes the caller from --drop-file or the operands, not both\nTry 'dialguard --help'.\n"},
      {{"add", "--drop-file", "DORINFO1.DEF"},
       "dialguard: add: DORINFO1.DEF: not a drop file this reads (DOOR.SYS, XTRN.DAT or DOOR32.SYS)\n"},
      {{"remove", "--drop-file", "node9/DOOR.SYS"}, "dialguard: node9/DOOR.SYS: File Not Found (error 53)\n"},
  };
  for (const auto& c : cases) {
    auto run_result = run(c.args);
    EXPECT_EQ(run_result.status, 2);
    EXPECT_EQ(run_result.err, c.message);
  }
  // The rows include an add and a remove, and neither may have touched the list.
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines);
}

TEST_F(DropFileSubcommandsTest, CodePageNamesFromADosBbsAreStoredAsTheirBytes) {
  // "José" as a DOS BBS writes it: é is 0x82 in code page 437, not UTF-8.
  std::string bytes = door_sys("5550109876");
  // The name shrinks from seven bytes to four within its own line, so the other lines keep their
  // numbers.
  bytes.replace(bytes.find("Bo Tran"), 7, "Jos\x82");
  disk.set_file("DOOR.SYS", bytes);
  // ASSERT, because comparing the list means nothing unless the add went through.
  ASSERT_EQ(run({"add", "--drop-file", "DOOR.SYS"}).status, 0);
  // The byte 0x82 arrives in the list unchanged; as UTF-8 the é would be the two bytes 0xC3 0xA9.
  EXPECT_EQ(disk.file("DGLIST.DAT"), kAnnLines + stored("5550109876", "Jos\x82", "Kite"));
}

}  // namespace
}  // namespace dg
