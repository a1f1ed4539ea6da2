// What a failed command-line run says on standard error: the file, the
// system's reason where the disk gave one (else the condition's words), and
// the error number, the one the full screen would show.
#include <gtest/gtest.h>

#include <cerrno>

#include "cli_run/cli_failure.h"
#include "platform/raised_error.h"
#include "tests/cli/cli_runner.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

struct MessageCase {
  const char* name;
  FileOperation operation;
  RaisedError error;
  std::string err;
};

class ErrorMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ErrorMessage, NamesTheFileTheReasonAndTheNumber) {
  const MessageCase& c = GetParam();
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", stored("5550101234", "Ann Lee", "Quill"));
  disk.fail_call(c.operation, 1, c.error);
  const auto run = run_cli(disk, {"check", "5550101234"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ErrorMessage,
    ::testing::Values(
        MessageCase{"AccessDeniedGivesTheSystemsReasonAndThePath", FileOperation::kOpenForReading,
                    RaisedError(75, EACCES, "/srv/bbs/DGLIST.DAT"),
                    "dialguard: /srv/bbs/DGLIST.DAT: Permission denied (error 75)\n"},
        MessageCase{"TheCurrentDirectoryIsNotSpelledOut", FileOperation::kOpenForReading,
                    RaisedError(53, ENOENT, "./DGLIST.DAT"),
                    "dialguard: DGLIST.DAT: No such file or directory (error 53)\n"},
        // Without a mapping of its own the errno is still there to trace.
        MessageCase{"AnUnmappedErrnoIsNamed", FileOperation::kRead, RaisedError(51, EOVERFLOW, "DGLIST.DAT"),
                    "dialguard: DGLIST.DAT: Value too large for defined data type (error 51): in record 1\n"},
        MessageCase{"ADataErrorInARecordSaysWhichRecord", FileOperation::kRead, RaisedError(72, EIO, "DGLIST.DAT"),
                    "dialguard: DGLIST.DAT: Input/output error (error 72): in record 1\n"},
        // Raised by the program itself: the condition's own words.
        MessageCase{"AnErrorWithoutErrnoKeepsItsOwnWords", FileOperation::kRead, RaisedError(72),
                    "dialguard: DGLIST.DAT: Disk Media Error (error 72): in record 1\n"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// A rewrite's new file has no name until it is put in place: the disk
// names its folder, and the message names the file it was to become.
TEST(ErrorMessage, AFullDiskDuringARewriteNamesTheList) {
  for (const char* folder : {"./", "/srv/bbs/"}) {
    SCOPED_TRACE(folder);
    MemoryFileSystem disk;
    disk.set_file("DGLIST.DAT", stored("5550101234", "Ann Lee", "Quill") + stored("5550109876", "Bo", "Kite"));
    disk.fail_call(FileOperation::kWrite, 1, RaisedError(61, ENOSPC, folder));
    const auto run = run_cli(disk, {"remove", "5550109876"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "dialguard: DGLIST.DAT: No space left on device (error 61): nothing was changed\n");
  }
}

TEST(ErrorMessage, AnErrorOutsideAnyFileIsTheErrorAlone) {
  EXPECT_EQ(error_failure(RaisedError(error_number::kDeviceTimeout)).message(),
            "dialguard: Device Timeout (error 24)");
  EXPECT_EQ(error_failure(RaisedError(75, EACCES, "DGLIST.BAK")).message(),
            "dialguard: DGLIST.BAK: Permission denied (error 75)");
}

// A list named "./DGLIST.DAT" is named alike in every message of a run:
// as it is typed without the current directory, as an error names it.
TEST(ErrorMessage, EveryMessageNamesAListInTheCurrentDirectoryAlike) {
  MemoryFileSystem disk;
  disk.set_file("DGLIST.DAT", stored("5550101234", "Ann Lee", "Quill") + "\x1A" + "5550109876\r\n");
  disk.set_file("DGBANS.DAT", "555*\r\n");
  const auto check = run_cli(disk, {"--list", "./DGLIST.DAT", "check", "5550101234"});
  EXPECT_EQ(check.err,
            "dialguard: DGLIST.DAT: the list has data after an end mark (a Ctrl-Z at offset 28); nothing after it "
            "is read\n"
            "dialguard: 5550101234 is banned by DGBANS.DAT line 1 (555*)\n");
  const auto add = run_cli(disk, {"--list", "./DGLIST.DAT", "add", "--force", "5550105555", "Cy", "Owl"});
  EXPECT_EQ(add.err,
            "dialguard: DGLIST.DAT: Bad File Mode (error 54): a Ctrl-Z end mark at offset 28 has data after it, "
            "which no reader sees; nothing was added\n");
  const auto missing = run_cli(disk, {"--list", "./GONE.DAT", "export"});
  EXPECT_EQ(missing.err, "dialguard: GONE.DAT: File Not Found (error 53)\n");
}

}  // namespace
}  // namespace dg
