#pragma once
// Writing a printer's bytes to a file descriptor: interrupted calls made
// again, a pipe whose reader has gone reported as EPIPE rather than by the
// signal that would end the program, and a descriptor that takes nothing
// given up when its wait is over (the deadline, or a stop request).
#include <cstddef>

#include "platform/linux/printing/printer_wait.h"

namespace dg {

// Writes size bytes of data to fd. Returns 0 when all were written, else
// the errno of the failure (ETIMEDOUT when a non-blocking descriptor took
// nothing until the wait was over); written tells how many bytes went
// before it.
int write_all(int fd, const char* data, std::size_t size, std::size_t& written, const PrinterWait& wait);
// The same for a descriptor that may be a pipe (a command, a FIFO): a
// reader that has gone gives EPIPE instead of the signal that would end the
// program. A character device raises no such signal and needs no such care.
int write_all_to_pipe(int fd, const char* data, std::size_t size, std::size_t& written, const PrinterWait& wait);

// Lines are handed on as they end, and long runs without a line end in
// pieces of this size.
inline constexpr std::size_t kPrinterChunk = 4096;

}  // namespace dg
