// errno to error number, for files and printers, in the one place it is
// done; the raised error keeps the errno and what it was about.
#include "platform/linux/calls/errno_mapping.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace dg {
namespace {

struct ErrnoCase {
  int errno_value;
  bool parent_missing;
  int error;
};

TEST(ErrnoMapping, EveryFileConditionHasItsNumber) {
  const ErrnoCase cases[] = {
      {ENOENT, false, 53},                                                   // file not found
      {ENOENT, true, 76},                                                    // path not found
      {ENOTDIR, false, 76}, {ENAMETOOLONG, false, 76}, {EMFILE, false, 67},  // too many open files
      {ENFILE, false, 67},  {EACCES, false, 75},                             // access denied
      {EPERM, false, 75},   {EISDIR, false, 75},       {ETXTBSY, false, 75},
      {ENOMEM, false, 7},                                                   // not enough memory
      {EXDEV, false, 74},                                                   // not the same device
      {EROFS, false, 70},                                                   // write-protected
      {ENXIO, false, 71},                                                   // drive not ready
      {ENODEV, false, 71},  {ENOMEDIUM, false, 71},    {EIO, false, 72},    // data error
      {ENOSPC, false, 61},                                                  // disk full
      {EDQUOT, false, 61},  {EFBIG, false, 61},        {EBADF, false, 51},  // anything else
      {EINVAL, false, 51},
  };
  for (const ErrnoCase& row : cases) {
    SCOPED_TRACE(row.errno_value);
    EXPECT_EQ(error_number_for_errno(row.errno_value, row.parent_missing), row.error);
    EXPECT_EQ(file_error(row.errno_value, "DGLIST.DAT", row.parent_missing).number(), row.error);
  }
}

// A printer is a device, not a disk: "no space" is the drivers' no paper,
// and whatever else stops it is a device fault, never a file error.
TEST(ErrnoMapping, EveryPrinterConditionHasItsNumber) {
  const ErrnoCase cases[] = {
      {ENOSPC, false, 27},     // out of paper
      {ETIMEDOUT, false, 24},  // busy past the time-out
      {EPIPE, false, 57},      // a command that has gone
      {EIO, false, 57},        // an error or off line
      {ENOENT, false, 57},     // a device that is not there
      {EACCES, false, 57},     // nor may be opened
      {EBUSY, false, 57},
  };
  for (const ErrnoCase& row : cases) {
    SCOPED_TRACE(row.errno_value);
    EXPECT_EQ(printer_error_number_for_errno(row.errno_value), row.error);
    EXPECT_EQ(printer_error(row.errno_value, "/dev/lp0").number(), row.error);
  }
}

TEST(ErrnoMapping, TheRaisedErrorKeepsTheErrnoAndWhatItWasAbout) {
  const RaisedError file = file_error(EACCES, "/srv/bbs/DGLIST.DAT");
  EXPECT_EQ(file.number(), 75);
  EXPECT_EQ(file.system_error(), EACCES);
  EXPECT_EQ(file.context(), "/srv/bbs/DGLIST.DAT");
  const RaisedError printer = printer_error(EPIPE, "|lp -d office");
  EXPECT_EQ(printer.system_error(), EPIPE);
  EXPECT_EQ(printer.context(), "|lp -d office");
  const RaisedError bare(24);
  EXPECT_EQ(bare.system_error(), 0);
  EXPECT_EQ(bare.context(), "");
}

}  // namespace
}  // namespace dg
