/*
 * Gathers printed bytes in held_ and appends them to the file at each newline or once
 * kPrinterChunk bytes are held. The first byte opens the file and end_job closes it, so fd_ below
 * zero means that no job is open.
 */
#include "platform/linux/file_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/errno_mapping.h"
#include "platform/linux/fd_output.h"
#include "platform/linux/posix_calls.h"
#include "platform/raised_error.h"

namespace dg {

FilePrinter::~FilePrinter() {
  try {
    end_job();
  } catch (const RaisedError&) {
    if (fd_ >= 0) ::close(fd_);
  }
}

void FilePrinter::open_file() {
  const int fd =
      retry_interrupted([&] { return ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644); });
  // The file is created when missing, so a missing entry is its folder.
  if (fd < 0) throw file_error(errno, path_, errno == ENOENT);
  fd_ = fd;
}

void FilePrinter::write_held() {
  std::size_t written = 0;
  const int failure = write_all_to_pipe(fd_, held_.data(), held_.size(), written, PrinterClock::time_point::max());
  held_.erase(0, written);
  if (failure != 0) throw file_error(failure, path_);
}

void FilePrinter::send(std::uint8_t character) {
  if (fd_ < 0) open_file();
  held_.push_back(static_cast<char>(character));
  if (character != '\n' && held_.size() < kPrinterChunk) return;
  try {
    write_held();
  } catch (const RaisedError&) {
    // A write fails only with bytes left over, so held_ is not empty here: with 4 of 10 bytes
    // written, 6 stay and the pop leaves 5 for the next write.
    held_.pop_back();  // the last byte cannot have gone: this character failed
    throw;
  }
}

void FilePrinter::end_job() {
  if (fd_ < 0) return;
  if (!held_.empty()) write_held();
  const int fd = fd_;
  // Cleared before the close, so that a close that fails is not made again by the destructor.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw file_error(errno, path_);
}

}  // namespace dg
