#include "platform/linux/lp_status.h"

#include <linux/lp.h>

#include "platform/raised_error.h"

namespace dg {

LpReadiness lp_readiness(int status) {
  if (status & LP_POUTPA) return LpReadiness::kOutOfPaper;
  // The error line is active low; select is high while the printer is on line.
  if (!(status & LP_PERRORP) || !(status & LP_PSELECD)) return LpReadiness::kFault;
  // The busy line arrives inverted: the bit is set while the printer is free.
  if (!(status & LP_PBUSY)) return LpReadiness::kBusy;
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
