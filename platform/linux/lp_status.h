#pragma once
// What the kernel's printer status byte (LPGETSTATUS) says about the next
// character, for parallel and USB printers alike.

namespace dg {

enum class LpReadiness {
  kReady,       // the character can go
  kBusy,        // wait; past the time-out this is error 24
  kOutOfPaper,  // error 27
  kFault,       // error or off line: 57
};

// Out of paper is reported before an error, an error before busy: a
// printer without paper often shows all three.
LpReadiness lp_readiness(int status);

// 27, 57 or 24 for the condition (busy only counts once the time-out has
// passed); 0 when ready.
int printer_error_number(LpReadiness readiness);

}  // namespace dg
