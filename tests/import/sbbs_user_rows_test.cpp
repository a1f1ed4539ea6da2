// import --from sbbs-users: Synchronet's user.tab read by its fixed records,
// deleted and inactive users passed over, a phone without 10 digits refused
// by the user number, a file of another shape refused whole.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/cli/cli_runner.h"

namespace dg {
namespace {

using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(DIALGUARD_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One record as the BBS writes it: fields 0-16 (the rest empty), padded
// with ETX to 999 bytes and a line feed.
std::string record(const std::string& user, const std::string& alias, const std::string& name,
                   const std::string& phone, const std::string& flags) {
  std::string line = user + "\t" + alias + "\t" + name;
  for (int field = 3; field <= 10; ++field) line += "\t";
  line += "\t" + phone + "\t\t\t\t\t" + flags + "\t0\t0";
  line.resize(999, '\x03');
  return line + "\n";
}

class SbbsUsersTest : public ::testing::Test {
 protected:
  void SetUp() override { disk.set_file("DGLIST.DAT", ""); }
  MemoryFileSystem disk;
};

TEST_F(SbbsUsersTest, TheHandMadeUserBaseImportsItsActiveUsersAndRefusesTheShortPhone) {
  const std::string users = fixture("user.tab");
  ASSERT_EQ(users.size(), 7000U);
  disk.set_file("user.tab", users);
  auto run = run_cli(disk, {"import", "--from", "sbbs-users", "user.tab"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.err,
      "dialguard: user.tab: user 5: the phone has 7 digits, not 10\n"
      "dialguard: user.tab: 1 bad row; nothing was imported (--skip-bad --rejects FILE imports the others)\n");
  EXPECT_EQ(disk.file("DGLIST.DAT"), "");
  run = run_cli(disk, {"import", "--from", "sbbs-users", "--skip-bad", "--rejects", "bad.csv", "user.tab"});
  EXPECT_EQ(run.status, 1) << run.err;
  // Users 3 (deleted) and 4 (inactive) and the slot never used are passed over;
  // user 2's empty real name is the alias; 'ë' stays the BBS's code page 437 byte.
  EXPECT_EQ(disk.file("DGLIST.DAT"), stored("5550101234", "Dana Sysop", "Sysop") +
                                         stored("5550109876", "Quill", "Quill") +
                                         stored("5550100006", "Zo\x89 Park", "Zo\x89"));
  EXPECT_EQ(disk.file("bad.csv"),
            "problem,user,number,real_name,handle\r\n"
            "\"user 5: the phone has 7 digits, not 10\",5,555-0100,Bo Tran,Kite\r\n");
  EXPECT_EQ(run.err.substr(run.err.rfind("dialguard: import")),
            "dialguard: import: 3 added, 0 skipped, 1 bad (in bad.csv)\n");
}

TEST_F(SbbsUsersTest, ABadUserIsRefusedByItsNumberAndItsReason) {
  struct Case {
    std::string record;
    std::string message;
  } cases[] = {
      {record("7", "Owl", "Cy", "", "0"), "user 7: the phone has 0 digits, not 10"},
      {record("8", "Owl", "Cy", "+1 555 010 1234", "0"), "user 8: the phone has 11 digits, not 10"},
      {record("9", "Owl", "Cy", "5550101234", "zz"), "user 9: the flags (field 16) are not hexadecimal"},
      {record("10", "Owl\x1b", "Cy", "5550101234", "0"),
       "user 10: the handle holds a control character (byte 0x1B)"},
      {std::string("11\tOwl\tCy").append(990, '\x03') + "\n",
       "user 11: the record has 3 fields, not the 17 or more of a user"},
  };
  for (const Case& c : cases) {
    disk.set_file("user.tab", record("1", "Ann", "Ann Lee", "555.010.1234", "0") + c.record);
    auto run = run_cli(disk, {"import", "--from", "sbbs-users", "user.tab"});
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "dialguard: user.tab: " + c.message);
    EXPECT_EQ(disk.file("DGLIST.DAT"), "");
  }
  // Flags with other bits than deleted (bit 0) and inactive (bit 6) import.
  disk.set_file("user.tab", record("1", "Ann", "Ann Lee", "555.010.1234", "BE"));
  EXPECT_EQ(run_cli(disk, {"import", "--from", "sbbs-users", "user.tab"}).status, 0);
  EXPECT_EQ(disk.file("DGLIST.DAT"), stored("5550101234", "Ann Lee", "Ann"));
}

TEST_F(SbbsUsersTest, AFileOfAnotherShapeIsRefusedWhole) {
  const std::string good = record("1", "Ann", "Ann Lee", "5550101234", "0");
  struct Case {
    std::string bytes;
    std::string message;
  } cases[] = {
      {good + good.substr(0, 500),
       "line 2: the record is 500 bytes, not 1,000: the file is not a whole user base (user.tab)"},
      {"number,real_name,handle\r\n5550101234,Ann,Quill\r\n",
       "line 1: the record is 47 bytes, not 1,000: the file is not a whole user base (user.tab)"},
      {good.substr(0, 999) + "x" + good,
       "line 1: the record does not end in a line feed at its 1,000th byte: the file is not a user base "
       "(user.tab)"},
  };
  for (const Case& c : cases) {
    disk.set_file("user.tab", c.bytes);
    auto run = run_cli(disk, {"import", "--from", "sbbs-users", "--skip-bad", "--rejects", "bad.csv", "user.tab"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "dialguard: user.tab: " + c.message + "; nothing was imported\n");
    EXPECT_EQ(disk.file("DGLIST.DAT"), "");
  }
  // CSV's own options mean nothing to a user base.
  disk.set_file("user.tab", good);
  EXPECT_EQ(run_cli(disk, {"import", "--from", "sbbs-users", "--digits", "user.tab"}).status, 2);
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// A user with an empty real name gets the alias for it whether imported
// straight from the user base or from its rejects file once mended.
TEST_F(SbbsUsersTest, TheAliasStandsInForAnEmptyRealNameInTheRejectsFileToo) {
  disk.set_file("user.tab", record("1", "Ann", "Ann Lee", "555.010.1234", "0") +
                                record("2", "Z\x89", "", "555-0100", "0"));  // 'ë' in code page 437
  auto run = run_cli(disk, {"import", "--from", "sbbs-users", "--skip-bad", "--rejects", "bad.csv", "user.tab"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(disk.file("bad.csv"),
            "problem,user,number,real_name,handle\r\n"
            "\"user 2: the phone has 7 digits, not 10\",2,555-0100,Z\u00eb,Z\u00eb\r\n");
  // Mended: the phone given its 10 digits; imported as CSV, in UTF-8.
  std::string mended = disk.file("bad.csv");
  mended.replace(mended.find("555-0100"), 8, "555-010-0100");
  disk.set_file("mended.csv", mended);
  run = run_cli(disk, {"import", "--digits", "mended.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(disk.file("DGLIST.DAT"),
            stored("5550101234", "Ann Lee", "Ann") + stored("5550100100", "Z\x89", "Z\x89"));
}

}  // namespace
}  // namespace dg
