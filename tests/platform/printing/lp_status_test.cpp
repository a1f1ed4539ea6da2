// The kernel's printer status byte read as the three conditions of the
// printer, in their order of precedence.
#include <linux/lp.h>

#include <gtest/gtest.h>

#include "platform/linux/printing/lp_status.h"

namespace dg {
namespace {

// A printer that is on line, without error, with paper, and not busy.
constexpr int kAllWell = LP_PSELECD | LP_PERRORP | LP_PBUSY;

TEST(LpStatusTest, StatusBitsGiveTheConditionInOrderOfPrecedence) {
  const struct {
    const char* what;
    int status;
    LpReadiness readiness;
    int error_number;
  } cases[] = {
      {"on line, no error, paper, not busy", kAllWell, LpReadiness::kReady, 0},
      {"the acknowledge line plays no part", kAllWell | LP_PACK, LpReadiness::kReady, 0},
      {"busy: the inverted busy bit is clear", kAllWell & ~LP_PBUSY, LpReadiness::kBusy, 24},
      {"paper out", kAllWell | LP_POUTPA, LpReadiness::kOutOfPaper, 27},
      {"error line active (low)", kAllWell & ~LP_PERRORP, LpReadiness::kFault, 57},
      {"off line: select low", kAllWell & ~LP_PSELECD, LpReadiness::kFault, 57},
      {"paper out beats error and busy", LP_POUTPA | LP_PSELECD, LpReadiness::kOutOfPaper, 27},
      {"paper out beats off line", LP_POUTPA | LP_PERRORP | LP_PBUSY, LpReadiness::kOutOfPaper, 27},
      {"error beats busy", LP_PSELECD, LpReadiness::kFault, 57},
      {"no lines at all (nothing connected): error and off line", 0, LpReadiness::kFault, 57},
      {"every line high: paper out", 0xff, LpReadiness::kOutOfPaper, 27},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lp_readiness(c.status), c.readiness) << c.what;
    EXPECT_EQ(printer_error_number(lp_readiness(c.status)), c.error_number) << c.what;
  }
}

// A USB printer reports the printer class's port status: paper empty,
// select and not-error as on a parallel port, but no busy line (its bit is
// reserved and reads 0), so its status never says busy; a busy USB printer
// makes the write itself wait instead.
TEST(LpStatusTest, AUsbPrintersStatusHasNoBusyLine) {
  constexpr int kUsbAllWell = LP_PSELECD | LP_PERRORP;
  const struct {
    const char* what;
    int status;
    LpReadiness readiness;
  } cases[] = {
      {"on line, no error, paper: ready though bit 7 is clear", kUsbAllWell, LpReadiness::kReady},
      {"paper empty", kUsbAllWell | LP_POUTPA, LpReadiness::kOutOfPaper},
      {"error line active (low)", LP_PSELECD, LpReadiness::kFault},
      {"off line: select low", LP_PERRORP, LpReadiness::kFault},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lp_readiness(c.status, PrinterPort::kUsb), c.readiness) << c.what;
  }
}

TEST(LpStatusTest, TheDeviceNumberTellsAUsbPrinterFromAParallelPort) {
  EXPECT_EQ(printer_port_of_device(180), PrinterPort::kUsb);     // /dev/usb/lp0
  EXPECT_EQ(printer_port_of_device(6), PrinterPort::kParallel);  // /dev/lp0
}

}  // namespace
}  // namespace dg
