#pragma once
// A printer that is a regular file: the printed bytes are appended to it,
// line by line as each printed line ends. The file is created when missing
// and opened for each listing.
//
// Failures: the file error of the failed open or write, by
// error_number_for_errno (53, 75, 76, ...; 61 for a full disk). Bytes the
// disk would not take stay held and go with the next write.
#include <string>

#include "platform/printer.h"

namespace dg {

class FilePrinter final : public Printer {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override;  // writes what is held, as far as it goes

  void send(std::uint8_t character) override;
  // Writes what is held and closes the file.
  void end_job() override;

 private:
  void open_file();
  void write_held();

  std::string path_;
  int fd_ = -1;
  std::string held_;
};

}  // namespace dg
