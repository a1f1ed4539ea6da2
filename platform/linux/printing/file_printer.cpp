#include "platform/linux/printing/file_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/linux/calls/errno_mapping.h"
#include "platform/linux/calls/posix_calls.h"
#include "platform/linux/printing/fd_output.h"
#include "platform/raised_error.h"

namespace dg {

FilePrinter::~FilePrinter() {
  try {
    end_job();
  } catch (const RaisedError&) {
    // The file is closed as fd_ goes.
  }
}

namespace {
// How often a named pipe without a reader is tried again.
constexpr std::chrono::milliseconds kReaderPoll{50};

// ENXIO also comes from a socket, which no wait makes writable.
bool names_a_named_pipe(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}
}  // namespace

// Opened without waiting, so that a named pipe with no reader cannot hold
// the program: the open fails with ENXIO then, and is tried again until a
// reader comes or the wait is over.
void FilePrinter::open_file() {
  const PrinterWait wait(timeout_, stops_);
  OwnedDescriptor fd;
  for (;;) {
    fd.reset(retry_interrupted([&] {
      return ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    }));
    if (fd.valid() || errno != ENXIO || !names_a_named_pipe(path_)) break;
    if (wait.over()) throw RaisedError(error_number::kDeviceTimeout, ETIMEDOUT, path_);
    wait.pause(kReaderPoll);
  }
  // A socket is a device that cannot be opened.
  if (!fd.valid() && errno == ENXIO) throw printer_error(ENXIO, path_);
  // The file is created when missing, so a missing entry is its folder.
  if (!fd.valid()) throw file_error(errno, path_, errno == ENOENT);
  struct stat info {};
  named_pipe_ = ::fstat(fd.get(), &info) == 0 && S_ISFIFO(info.st_mode);
  struct stat list {};
  if (!list_path_.empty() && ::stat(list_path_.c_str(), &list) == 0 && list.st_dev == info.st_dev &&
      list.st_ino == info.st_ino) {
    throw NamesTheList(path_);
  }
  // A named pipe stays non-blocking, its writes waited for by poll; any
  // other file is written as it always was.
  if (!named_pipe_) ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  fd_ = std::move(fd);
}

void FilePrinter::write_held() {
  std::size_t written = 0;
  const PrinterWait wait(named_pipe_ ? timeout_ : std::chrono::milliseconds::max(), stops_);
  const int failure = write_all_to_pipe(fd_.get(), held_.data(), held_.size(), written, wait);
  held_.erase(0, written);
  if (failure == ETIMEDOUT) throw RaisedError(error_number::kDeviceTimeout, ETIMEDOUT, path_);
  if (failure != 0 && named_pipe_) throw printer_error(failure, path_);  // its reader has gone: 57
  if (failure != 0) throw file_error(failure, path_);
}

void FilePrinter::send(std::uint8_t character) {
  if (!fd_.valid()) open_file();
  held_.push_back(static_cast<char>(character));
  if (character != '\n' && held_.size() < kPrinterChunk) return;
  try {
    write_held();
  } catch (const RaisedError&) {
    held_.pop_back();  // the last byte cannot have gone: this character failed
    throw;
  }
}

void FilePrinter::end_job() {
  if (!fd_.valid()) return;
  if (!held_.empty()) write_held();
  if (fd_.close() != 0 && errno != EINTR) throw file_error(errno, path_);
}

}  // namespace dg
