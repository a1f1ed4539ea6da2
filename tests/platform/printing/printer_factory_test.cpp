// DIALGUARD_PRINTER names the kind of printer: a command after "|", a
// device, a file; nothing opened until a listing prints.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/linux/printing/printer_factory.h"
#include "tests/platform/printing/printer_test_support.h"

namespace dg {
namespace {

using namespace std::chrono_literals;
using testing::file_bytes;
using testing::send_text;
using testing::TempDirectory;

TEST(PrinterFactoryTest, APathIsAFileCreatedOnlyWhenAListingPrints) {
  TempDirectory directory;
  const std::string path = directory.path("printed.txt");
  // Making the printer must leave the disk alone, so the check for the file has to come before the
  // first character is sent.
  std::unique_ptr<Printer> printer = make_printer_for_destination(path);
  EXPECT_FALSE(std::filesystem::exists(path));
  send_text(*printer, "A\r\n");
  printer->end_job();
  EXPECT_EQ(file_bytes(path), "A\r\n");
}

TEST(PrinterFactoryTest, ABarIntroducesACommandLine) {
  TempDirectory directory;
  const std::string out = directory.path("out.txt");
  // The bar itself is not part of the command; the single quotes keep the path one word for the
  // shell.
  std::unique_ptr<Printer> printer = make_printer_for_destination("|cat > '" + out + "'", 5s);
  send_text(*printer, "A\r\n");
  // The command runs as a separate process, so its output is complete only once the job has ended;
  // reading the file earlier could find it short.
  printer->end_job();
  EXPECT_EQ(file_bytes(out), "A\r\n");
}

TEST(PrinterFactoryTest, TheEnvironmentVariableNamesTheDestination) {
  TempDirectory directory;
  const std::string path = directory.path("printed.txt");
  ::setenv("DIALGUARD_PRINTER", path.c_str(), 1);
  // The variable is unset before anything is sent, so the test passes only if the destination is
  // taken during this call.
  std::unique_ptr<Printer> printer = make_printer_from_environment();
  ::unsetenv("DIALGUARD_PRINTER");
  send_text(*printer, "B\r\n");
  printer->end_job();
  EXPECT_EQ(file_bytes(path), "B\r\n");
}

}  // namespace
}  // namespace dg
