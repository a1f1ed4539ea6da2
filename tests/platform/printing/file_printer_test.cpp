// A printer that is a regular file: every listing appended, byte for byte,
// and the file errors of an open or a write that fails.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/linux/printing/file_printer.h"
#include "platform/raised_error.h"
#include "tests/platform/printing/printer_test_support.h"

namespace dg {
namespace {

using testing::error_of;
using testing::file_bytes;
using testing::sample_listing;
using testing::send_text;
using testing::TempDirectory;
using testing::write_file;

TEST(FilePrinterTest, ListingsAreAppendedToWhatTheFileHeld) {
  TempDirectory directory;
  const std::string path = directory.path("printed.txt");
  write_file(path, "earlier\r\n");
  FilePrinter printer(path);
  send_text(printer, sample_listing());
  printer.end_job();
  send_text(printer, "second listing\r\n");
  printer.end_job();
  printer.end_job();  // no job open: nothing happens
  EXPECT_EQ(file_bytes(path), "earlier\r\n" + sample_listing() + "second listing\r\n");
}

// DIALGUARD_PRINTER naming the list (by any name, a link too) would make
// View read its own lines for ever: refused with 75, the list untouched.
TEST(FilePrinterTest, APrinterFileThatIsTheListIsRefused) {
  TempDirectory directory;
  const std::string list = directory.path("DGLIST.DAT");
  write_file(list, "5550101234\r\nAnn\r\nQuill\r\n");
  ASSERT_EQ(::symlink(list.c_str(), directory.path("lpt1").c_str()), 0);
  for (const std::string& named : {list, directory.path("lpt1")}) {
    SCOPED_TRACE(named);
    FilePrinter printer(named);
    printer.keep_off(list);
    EXPECT_EQ(error_of([&] { printer.send('x'); }), 75);
    EXPECT_EQ(file_bytes(list), "5550101234\r\nAnn\r\nQuill\r\n");
  }
  FilePrinter elsewhere(directory.path("printed.txt"));
  elsewhere.keep_off(list);
  send_text(elsewhere, "a line\r\n");
  elsewhere.end_job();
  EXPECT_EQ(file_bytes(directory.path("printed.txt")), "a line\r\n");
}

TEST(FilePrinterTest, PrintedLinesReachTheFileAsTheyEnd) {
  TempDirectory directory;
  const std::string path = directory.path("printed.txt");
  FilePrinter printer(path);
  send_text(printer, "one\r\ntw");
  EXPECT_EQ(file_bytes(path), "one\r\n");
  send_text(printer, "o");
  printer.end_job();  // a listing abandoned mid-line still delivers the line begun
  EXPECT_EQ(file_bytes(path), "one\r\ntwo");
}

TEST(FilePrinterTest, AFileThatCannotBeOpenedGivesItsFileError) {
  TempDirectory directory;
  const struct {
    const char* what;
    std::string path;
    int error_number;
  } cases[] = {
      {"a folder that does not exist", directory.path("missing/printed.txt"), 76},
      {"a folder", directory.path(""), 75},
  };
  for (const auto& c : cases) {
    FilePrinter printer(c.path);
    EXPECT_EQ(error_of([&] { printer.send('A'); }), c.error_number) << c.what;
  }
}

// A file size limit makes the disk full for the printer. In a child
// process, so that the limit binds nothing else; the child's exit status
// carries what it saw: bits for each expectation met.
TEST(FilePrinterTest, AFullDiskIs61AndTheHeldBytesGoOnceThereIsRoom) {
  TempDirectory directory;
  const std::string path = directory.path("printed.txt");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{10, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    int seen = 0;
    FilePrinter printer(path);
    send_text(printer, "0123456789ab");  // held: no line end yet
    if (error_of([&] { printer.send('\n'); }) == 61) seen |= 1;
    limit.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_FSIZE, &limit);
    printer.send('\n');  // sent again, as a retry does
    printer.end_job();
    if (file_bytes(path) == "0123456789ab\n") seen |= 2;
    _exit(seen);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 1) << "the line end that met the full disk raised 61";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 2) << "the bytes arrived whole once there was room";
}

}  // namespace
}  // namespace dg
