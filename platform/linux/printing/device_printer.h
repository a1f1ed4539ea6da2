#pragma once
// A printer that is a character device: a parallel port (/dev/lp0) or a
// USB printer (/dev/usb/lp0), written one character at a time. Before each
// character the kernel's printer status is asked: paper out 27, an error
// or off line 57, busy for longer than the time-out (or past a stop
// request) 24. A device without
// that status (not a printer port) is simply written to.
//
// Failures: 57 when the device cannot be opened; the write's own failure
// maps the same way (no paper 27, time-out 24, anything else 57).
#include <chrono>
#include <string>

#include "platform/linux/calls/owned_descriptor.h"
#include "platform/linux/printing/lp_status.h"
#include "platform/linux/printing/printer_wait.h"
#include "platform/printer.h"

namespace dg {

class DevicePrinter final : public Printer {
 public:
  // A stop request (stops may be null) ends a wait for a busy printer.
  DevicePrinter(std::string path, std::chrono::milliseconds busy_timeout, StopSignals* stops = nullptr);
  ~DevicePrinter() override;

  void send(std::uint8_t character) override;
  // Closes the device, so that other programs may use it between listings.
  void end_job() override;

 private:
  void open_device();
  void wait_until_ready(const PrinterWait& wait);

  std::string path_;
  std::chrono::milliseconds busy_timeout_;
  StopSignals* stops_;
  OwnedDescriptor fd_;
  PrinterPort port_ = PrinterPort::kParallel;  // found at the open
};

}  // namespace dg
