#pragma once
// The bytes an import reads, twice: once to check every row before anything
// is added (a malformed row anywhere means nothing is imported), once to add
// them, without holding the rows in memory. A file is opened a second time;
// standard input is copied to a scratch file (no name, gone at the end) as
// the first pass reads it.
#include <memory>
#include <optional>
#include <string>

#include "interchange/byte_source.h"
#include "platform/file_system.h"

namespace dg {

class ImportSource {
 public:
  // operand is a path, or "-" for standard input. Raises CliFailure naming
  // the source when it cannot be opened.
  ImportSource(FileSystem& files, const std::string& operand);
  ~ImportSource();
  // "standard input" or the path, for messages.
  const std::string& name() const { return name_; }
  // The bytes from the first; then, once the first pass is done, again
  // (each call from the first byte). Each raises RaisedError when reading
  // (or copying) fails.
  ByteSource& first_pass();
  ByteSource& second_pass();
  // Which file the source is; nothing for standard input.
  std::optional<FileIdentity> identity() const;

 private:
  class CopyingBytes;
  class ScratchBytes;

  FileSystem& files_;
  std::string operand_;
  std::string name_;
  std::unique_ptr<File> file_;
  std::unique_ptr<File> scratch_;
  std::unique_ptr<ByteSource> bytes_;
};

}  // namespace dg
