#pragma once
// The printer named by DIALGUARD_PRINTER:
//   unset or empty     the system's default print queue (CUPS)
//   |command line      the bytes piped to the command, one run per listing
//   a character device written to directly (/dev/lp0, /dev/usb/lp0); any
//                      path under /dev/ counts as one, present or not
//   any other path     a regular file the bytes are appended to
// Nothing is opened here: each kind opens its destination at a listing's
// first character and reports there what goes wrong.
#include <chrono>
#include <memory>
#include <string_view>

#include "platform/printer.h"

namespace dg {

// How long a printer may stay busy, a print server or a command stay
// silent, before the character is given up as timed out (error 24).
inline constexpr std::chrono::milliseconds kPrinterTimeout{20000};

std::unique_ptr<Printer> make_printer_from_environment();

std::unique_ptr<Printer> make_printer_for_destination(std::string_view destination,
                                                      std::chrono::milliseconds timeout = kPrinterTimeout);

// Whether the default print queue can be reached at all: false when the
// program was built without the CUPS client library, in which case that
// destination raises 57 for every listing.
bool default_print_queue_supported();

}  // namespace dg
