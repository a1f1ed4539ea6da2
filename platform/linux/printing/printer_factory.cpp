/*
 * Sorts a destination string into one of four printers by its first character and, for a path, by
 * what stat finds there. The environment version reads both variables and hands them to the
 * general function, so the two follow the same rules.
 */
#include "platform/linux/printing/printer_factory.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/linux/printing/cups_printer.h"
#include "platform/linux/printing/device_printer.h"
#include "platform/linux/printing/file_printer.h"
#include "platform/linux/printing/pipe_printer.h"
#include "platform/linux/printing/seconds_text.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

constexpr const char* kDestinationVariable = "DIALGUARD_PRINTER";

// The stat call follows symbolic links, so a link to a character device counts as one. The /dev/
// prefix decides only when stat fails.
bool names_a_device(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISCHR(info.st_mode);
  // A printer that is unplugged must not become a file in /dev.
  return path.rfind("/dev/", 0) == 0;
}

std::unique_ptr<Printer> make_default_queue_printer(std::chrono::milliseconds timeout, StopSignals* stops) {
  return std::make_unique<CupsPrinter>(timeout, stops);
}

constexpr std::chrono::milliseconds kLongestTimeout{3'600'000};

}  // namespace

std::unique_ptr<Printer> make_printer_for_destination(std::string_view destination,
                                                      std::chrono::milliseconds timeout, StopSignals* stops) {
  if (destination.empty()) return make_default_queue_printer(timeout, stops);
  // The empty case has to return first, since front() needs at least one character. Only the
  // leading bar is dropped: "|lpr -h" runs "lpr -h".
  if (destination.front() == '|') {
    return std::make_unique<PipePrinter>(std::string(destination.substr(1)), timeout, stops);
  }
  const std::string path(destination);
  if (names_a_device(path)) return std::make_unique<DevicePrinter>(path, timeout, stops);
  return std::make_unique<FilePrinter>(path, timeout, stops);
}

std::chrono::milliseconds printer_timeout_from(const char* seconds) {
  if (seconds == nullptr) return kPrinterTimeout;
  // The limit itself is accepted: "3600" passes, while "3600.5" or "5s" falls back to 20 seconds.
  return milliseconds_in_seconds_text(seconds, kLongestTimeout).value_or(kPrinterTimeout);
}

std::unique_ptr<Printer> make_printer_from_environment(StopSignals* stops) {
  const char* destination = std::getenv(kDestinationVariable);
  return make_printer_for_destination(destination ? destination : "",
                                      printer_timeout_from(std::getenv(kPrinterTimeoutVariable)), stops);
}

}  // namespace dg
