#include "platform/linux/device_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/linux/errno_mapping.h"
#include "platform/linux/fd_output.h"
#include "platform/linux/posix_calls.h"
#include "platform/raised_error.h"

namespace dg {

namespace {
// How often a busy printer is asked again.
constexpr std::chrono::milliseconds kBusyPoll{20};
}  // namespace

DevicePrinter::DevicePrinter(std::string path, std::chrono::milliseconds busy_timeout)
    : path_(std::move(path)), busy_timeout_(busy_timeout) {}

DevicePrinter::~DevicePrinter() { end_job(); }

void DevicePrinter::open_device() {
  // Non-blocking: the open itself must not refuse a printer that is off
  // line or out of paper, and a busy printer must not hang the program;
  // the status is examined for every character instead.
  const int fd = retry_interrupted([&] { return ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) throw printer_error(errno, path_);
  fd_ = fd;
  struct stat info {};
  if (::fstat(fd_, &info) == 0) port_ = printer_port_of_device(major(info.st_rdev));
}

void DevicePrinter::wait_until_ready(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    int status = 0;
    if (::ioctl(fd_, LPGETSTATUS, &status) != 0) return;  // no status to go by
    const LpReadiness readiness = lp_readiness(status, port_);
    if (readiness == LpReadiness::kReady) return;
    if (readiness != LpReadiness::kBusy || std::chrono::steady_clock::now() >= deadline) {
      throw RaisedError(printer_error_number(readiness), 0, path_);
    }
    std::this_thread::sleep_for(kBusyPoll);
  }
}

void DevicePrinter::send(std::uint8_t character) {
  if (fd_ < 0) open_device();
  const auto deadline = PrinterClock::now() + busy_timeout_;
  wait_until_ready(deadline);
  const char byte = static_cast<char>(character);
  std::size_t written = 0;
  const int failure = write_all(fd_, &byte, 1, written, deadline);
  if (failure != 0) throw printer_error(failure, path_);
}

void DevicePrinter::end_job() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace dg
