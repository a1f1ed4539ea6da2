#pragma once
// The printer named by DIALGUARD_PRINTER:
//   unset or empty     the system's default print queue (CUPS)
//   |command line      the bytes piped to the command, one run per listing
//   a character device written to directly (/dev/lp0, /dev/usb/lp0); any
//                      path under /dev/ counts as one, present or not
//   any other path     a regular file the bytes are appended to, or a
//                      named pipe they are written to
// Nothing is opened here: each kind opens its destination at a listing's
// first character and reports there what goes wrong. No printer waits past
// a stop request (the break key, a hang-up, SIGTERM): that wait is given
// up as a time-out, 24.
#include <chrono>
#include <memory>
#include <string_view>

#include "platform/printer.h"
#include "platform/stop_signals.h"

namespace dg {

// How long a printer may stay busy, a print server, a command or a named
// pipe's reader stay silent, before the character is given up as timed out
// (error 24), unless DIALGUARD_PRINTER_TIMEOUT gives another number of
// seconds (more than 0, at most 3600; fractions allowed).
inline constexpr std::chrono::milliseconds kPrinterTimeout{20000};
inline constexpr const char* kPrinterTimeoutVariable = "DIALGUARD_PRINTER_TIMEOUT";

// The printer that DIALGUARD_PRINTER names, with its time-out.
std::unique_ptr<Printer> make_printer_from_environment(StopSignals* stops = nullptr);

std::unique_ptr<Printer> make_printer_for_destination(std::string_view destination,
                                                      std::chrono::milliseconds timeout = kPrinterTimeout,
                                                      StopSignals* stops = nullptr);

// The time-out that a DIALGUARD_PRINTER_TIMEOUT value gives (null: unset);
// kPrinterTimeout for one that is not a number of seconds in range.
std::chrono::milliseconds printer_timeout_from(const char* seconds);

}  // namespace dg
