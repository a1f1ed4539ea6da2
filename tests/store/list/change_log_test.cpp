// The change log: one line per change, what it holds, where it goes, and
// nothing at all when it is not asked for.
#include <gtest/gtest.h>

#include "store/list/change_log.h"
#include "tests/fakes/fixed_host.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/outcomes.h"
#include "tests/fakes/sample_records.h"

namespace dg {
namespace {

using testing::error_of;
using testing::FileOperation;
using testing::FixedHost;
using testing::kAnn;
using testing::MemoryFileSystem;

class ChangeLogTest : public ::testing::Test {
 protected:
  MemoryFileSystem disk;
  FixedHost host;
};

TEST_F(ChangeLogTest, UnsetOrEmptyLogsNothingAndMakesNoFile) {
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    if (value) host.variables[kLogVariable] = value;
    ChangeLog log(disk, host);
    log.record("add", kAnn);
    EXPECT_FALSE(log.enabled());
    EXPECT_TRUE(disk.paths().empty());
  }
}

TEST_F(ChangeLogTest, EachChangeAppendsOneLineInOneWrite) {
  host.variables[kLogVariable] = "changes.log";
  disk.set_file("changes.log", "earlier\n");
  ChangeLog log(disk, host);
  log.record("add", kAnn);
  log.record("ban", {"900^", "premium rate"});
  EXPECT_EQ(disk.file("changes.log"),
            "earlier\n"
            "2026-12-22T06:30:05Z\tpts/3\tsysop\tadd\t5550101234\tAnn Lee\tQuill\n"
            "2026-12-22T06:30:05Z\tpts/3\tsysop\tban\t900^\tpremium rate\n");
  EXPECT_EQ(disk.calls(FileOperation::kWrite), 2);
}

// DIALGUARD_LOG naming the list would tear it with every change's line.
TEST_F(ChangeLogTest, ALogThatIsTheListIsRefused) {
  host.variables[kLogVariable] = "DGLIST.DAT";
  disk.set_file("DGLIST.DAT", "5550101234\r\nAnn\r\nQuill\r\n");
  ChangeLog log(disk, host);
  log.keep_off("DGLIST.DAT");
  EXPECT_EQ(error_of([&] { log.record("add", {"5550109876", "Bo", "Kite"}); }), 75);
  EXPECT_EQ(disk.file("DGLIST.DAT"), "5550101234\r\nAnn\r\nQuill\r\n");
}

TEST_F(ChangeLogTest, NodeComesFromTheSettingElseTheTerminal) {
  host.variables[kLogVariable] = "changes.log";
  host.terminal = "";
  ChangeLog(disk, host).record("init", kAnn);
  host.variables[kNodeVariable] = "node2";
  ChangeLog(disk, host).record("init", kAnn);
  EXPECT_EQ(disk.file("changes.log"),
            "2026-12-22T06:30:05Z\t-\tsysop\tinit\t5550101234\tAnn Lee\tQuill\n"
            "2026-12-22T06:30:05Z\tnode2\tsysop\tinit\t5550101234\tAnn Lee\tQuill\n");
}

TEST_F(ChangeLogTest, FieldsStayOneTsvFieldEach) {
  host.variables[kLogVariable] = "changes.log";
  ChangeLog log(disk, host);
  log.record("edit", {"a\tb", "c\r\nd", "e\\f", std::string_view("\x1b]0;x\x07\x7f\0\x9b", 9)});
  EXPECT_EQ(
      disk.file("changes.log"),
      "2026-12-22T06:30:05Z\tpts/3\tsysop\tedit\ta\\tb\tc\\r\\nd\te\\\\f\t\\x1b]0;x\\x07\\x7f\\x00\xc2\xa2\n")
      << "no control byte reaches whoever reads the log on a terminal";
}

TEST_F(ChangeLogTest, ListTextIsWrittenInUtf8UnlessTheListsBytesAreAsked) {
  host.variables[kLogVariable] = "changes.log";
  host.user = "sysop\xc3\xa9";                                       // the system's own text stays as it is
  const PhoneRecord jose{"5550101234", "Jos\x82 \x9b\xe1", "\xdb"};  // "José ¢ß" and a block
  ChangeLog(disk, host).record("add", jose);
  EXPECT_EQ(
      disk.file("changes.log"),
      "2026-12-22T06:30:05Z\tpts/3\tsysop\xc3\xa9\tadd\t5550101234\tJos\xc3\xa9 \xc2\xa2\xc3\x9f\t\xe2\x96\x88\n");
  disk.set_file("changes.log", "");
  ChangeLog(disk, host, LogText::kListBytes).record("add", jose);
  // Of the list's own bytes, those that some terminals take as controls
  // (C1, 0x80-0x9F: 0x9B begins a sequence as ESC [ does) are escaped.
  EXPECT_EQ(disk.file("changes.log"),
            "2026-12-22T06:30:05Z\tpts/3\tsysop\xc3\xa9\tadd\t5550101234\tJos\\x82 \\x9b\xe1\t\xdb\n");
}

// The node and user come from the system or a drop file: UTF-8 stays
// UTF-8, a BBS's code page 437 bytes are converted, and no control (C0,
// DEL, C1 in either form) is written as it is.
TEST_F(ChangeLogTest, TheNodeAndUserAreUtf8WithEveryControlEscaped) {
  host.variables[kLogVariable] = "changes.log";
  const struct {
    std::string user;
    std::string written;
  } cases[] = {
      {"Jo\x9bn \x82", "Jo\xc2\xa2n \xc3\xa9"},  // a drop file's code page 437: "Jo¢n é"
      {"Zo\xc3\xab", "Zo\xc3\xab"},              // UTF-8 as it is
      {"a\xc2\x9b"
       "31m",
       "a\\u009b31m"},                          // a C1 control in UTF-8
      {"x\x1b[2J\x7f\t", "x\\x1b[2J\\x7f\\t"},  // C0, DEL, TAB
      {"\x9b\x1b", "\xc2\xa2\\x1b"},            // not UTF-8, and a control
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    disk.set_file("changes.log", "");
    host.user = c.user;
    host.variables[kNodeVariable] = c.user;
    ChangeLog(disk, host).record("add", kAnn);
    EXPECT_EQ(disk.file("changes.log"),
              "2026-12-22T06:30:05Z\t" + c.written + "\t" + c.written + "\tadd\t5550101234\tAnn Lee\tQuill\n");
  }
}

TEST_F(ChangeLogTest, SyslogGetsTheLineWithoutItsEnd) {
  host.variables[kLogVariable] = "syslog";
  ChangeLog(disk, host).record("remove", kAnn);
  ASSERT_EQ(host.system_log.size(), 1u);
  EXPECT_EQ(host.system_log[0], "2026-12-22T06:30:05Z\tpts/3\tsysop\tremove\t5550101234\tAnn Lee\tQuill");
  EXPECT_TRUE(disk.paths().empty());
}

TEST_F(ChangeLogTest, FailedWriteRaisesItsError) {
  host.variables[kLogVariable] = "changes.log";
  disk.fail_call(FileOperation::kWrite, 1, 61);
  EXPECT_EQ(error_of([&] { ChangeLog(disk, host).record("add", kAnn); }), 61);
}

}  // namespace
}  // namespace dg
