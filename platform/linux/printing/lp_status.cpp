#include "platform/linux/printing/lp_status.h"

#include <linux/lp.h>

#include "platform/raised_error.h"

namespace dg {

namespace {
constexpr unsigned kUsbMajor = 180;  // the USB class devices, /dev/usb/lp*
}  // namespace

PrinterPort printer_port_of_device(unsigned major_number) {
  return major_number == kUsbMajor ? PrinterPort::kUsb : PrinterPort::kParallel;
}

LpReadiness lp_readiness(int status, PrinterPort port) {
  if (status & LP_POUTPA) return LpReadiness::kOutOfPaper;
  // The error line is active low; select is high while the printer is on line.
  if (!(status & LP_PERRORP) || !(status & LP_PSELECD)) return LpReadiness::kFault;
  // The busy line arrives inverted: the bit is set while the printer is free.
  if (port == PrinterPort::kParallel && !(status & LP_PBUSY)) return LpReadiness::kBusy;
  return LpReadiness::kReady;
}

int printer_error_number(LpReadiness readiness) {
  switch (readiness) {
    case LpReadiness::kOutOfPaper: return error_number::kOutOfPaper;
    case LpReadiness::kFault: return error_number::kDeviceIO;
    case LpReadiness::kBusy: return error_number::kDeviceTimeout;
    case LpReadiness::kReady: break;
  }
  return 0;
}

}  // namespace dg
