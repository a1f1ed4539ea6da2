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

// Whose status byte it is. A parallel port gives its status register, busy
// line included; a USB printer gives the printer class's port status, in
// which the busy bit is reserved and always clear.
enum class PrinterPort { kParallel, kUsb };

// The port behind a character device, by the device's major number.
PrinterPort printer_port_of_device(unsigned major_number);

// Out of paper is reported before an error, an error before busy: a
// printer without paper often shows all three. A USB printer's status is
// never busy: its writes wait instead.
LpReadiness lp_readiness(int status, PrinterPort port = PrinterPort::kParallel);

// 27, 57 or 24 for the condition (busy only counts once the time-out has
// passed); 0 when ready.
int printer_error_number(LpReadiness readiness);

}  // namespace dg
