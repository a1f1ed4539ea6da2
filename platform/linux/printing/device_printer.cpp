#include "platform/linux/printing/device_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/linux/calls/errno_mapping.h"
#include "platform/linux/calls/posix_calls.h"
#include "platform/linux/printing/fd_output.h"
#include "platform/raised_error.h"

namespace dg {

namespace {
// How often a busy printer is asked again.
constexpr std::chrono::milliseconds kBusyPoll{20};
}  // namespace

DevicePrinter::DevicePrinter(std::string path, std::chrono::milliseconds busy_timeout, StopSignals* stops)
    : path_(std::move(path)), busy_timeout_(busy_timeout), stops_(stops) {}

DevicePrinter::~DevicePrinter() { end_job(); }

void DevicePrinter::open_device() {
  // Non-blocking, and kept so: the open itself must not refuse a printer
  // that is off line or out of paper, nor wait for a serial line's
  // carrier, and no write may wait inside the driver where a stop request
  // cannot end it; the status is examined for every character instead,
  // and a character the device will not take yet is waited for by poll.
  OwnedDescriptor fd(
      retry_interrupted([&] { return ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
  if (!fd.valid()) throw printer_error(errno, path_);
  fd_ = std::move(fd);
  struct stat info {};
  if (::fstat(fd_.get(), &info) == 0) port_ = printer_port_of_device(major(info.st_rdev));
}

void DevicePrinter::wait_until_ready(const PrinterWait& wait) {
  for (;;) {
    int status = 0;
    if (::ioctl(fd_.get(), LPGETSTATUS, &status) != 0) return;  // no status to go by
    const LpReadiness readiness = lp_readiness(status, port_);
    if (readiness == LpReadiness::kReady) return;
    if (readiness != LpReadiness::kBusy || wait.over()) {
      throw RaisedError(printer_error_number(readiness), 0, path_);
    }
    wait.pause(kBusyPoll);
  }
}

void DevicePrinter::send(std::uint8_t character) {
  if (!fd_.valid()) open_device();
  const PrinterWait wait(busy_timeout_, stops_);
  wait_until_ready(wait);
  const char byte = static_cast<char>(character);
  std::size_t written = 0;
  const int failure = write_all(fd_.get(), &byte, 1, written, wait);
  if (failure != 0) throw printer_error(failure, path_);
}

void DevicePrinter::end_job() { fd_.reset(); }

}  // namespace dg
