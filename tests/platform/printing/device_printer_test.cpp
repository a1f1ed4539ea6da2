// A printer that is a character device. A machine under test has no
// printer port, so these use devices without a printer status, which are
// written to as they are, and a missing device.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/linux/printing/device_printer.h"
#include "platform/linux/printing/printer_factory.h"
#include "tests/platform/printing/printer_test_support.h"

namespace dg {
namespace {

using namespace std::chrono_literals;
using testing::error_of;
using testing::sample_listing;
using testing::send_text;

TEST(DevicePrinterTest, ADeviceWithoutPrinterStatusTakesTheBytes) {
  DevicePrinter printer("/dev/null", 1s);
  EXPECT_EQ(error_of([&] { send_text(printer, sample_listing()); }), 0);
  printer.end_job();
}

TEST(DevicePrinterTest, ADriversNoPaperAnswerToAWriteIs27) {
  DevicePrinter printer("/dev/full", 1s);  // answers every write with ENOSPC
  EXPECT_EQ(error_of([&] { printer.send('A'); }), 27);
}

TEST(DevicePrinterTest, AMissingDeviceIs57AndIsNotCreatedAsAFile) {
  const std::string path = "/dev/dialguard-no-such-printer";
  std::unique_ptr<Printer> printer = make_printer_for_destination(path, 1s);
  EXPECT_EQ(error_of([&] { printer->send('A'); }), 57);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace dg
