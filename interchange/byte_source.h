#pragma once
// Where a reader of the command line takes its bytes from: a file opened
// for reading, or anything else that hands out bytes in order.
#include <cstddef>

#include "platform/file_system.h"

namespace dg {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes into buffer; 0 at the end. Raises RaisedError when
  // reading fails.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(File& file) : file_(file) {}
  std::size_t read(char* buffer, std::size_t size) override { return file_.read(buffer, size); }

 private:
  File& file_;
};

}  // namespace dg
