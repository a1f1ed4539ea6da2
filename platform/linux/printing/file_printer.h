#pragma once
// A printer that is a file: the printed bytes are appended to it, line by
// line as each printed line ends. A regular file is created when missing
// and opened for each listing. A named pipe is opened without waiting for
// a reader: one that has none yet is tried again until the time-out, and a
// reader that takes nothing for the time-out gives up the character.
//
// Failures: the file error of the failed open or write, by
// error_number_for_errno (53, 75, 76, ...; 61 for a full disk); 24 for a
// named pipe whose reader does not come or does not read within the
// time-out, or while a stop request ends the wait; 57 for a socket, and for
// a named pipe whose reader has gone. Bytes that could not go stay held and
// go with the next write.
#include <chrono>
#include <string>

#include "platform/linux/calls/owned_descriptor.h"
#include "platform/linux/printing/printer_wait.h"
#include "platform/printer.h"

namespace dg {

class FilePrinter final : public Printer {
 public:
  explicit FilePrinter(std::string path, std::chrono::milliseconds timeout = std::chrono::seconds(20),
                       StopSignals* stops = nullptr)
      : path_(std::move(path)), timeout_(timeout), stops_(stops) {}
  ~FilePrinter() override;  // writes what is held, as far as it goes

  void send(std::uint8_t character) override;
  // Writes what is held and closes the file.
  void end_job() override;
  void keep_off(const std::string& list_path) override { list_path_ = list_path; }

 private:
  void open_file();
  std::string list_path_;
  void write_held();

  std::string path_;
  std::chrono::milliseconds timeout_;
  StopSignals* stops_;
  OwnedDescriptor fd_;
  bool named_pipe_ = false;
  std::string held_;
};

}  // namespace dg
