/*
 * Hands out an import's bytes twice through the ByteSource interface. The scratch file decides the
 * path: it is made just for standard input, where the first pass fills it and the second reads it
 * back, while a path is opened anew. Both passes keep their reader in bytes_, so asking for one
 * destroys the reader handed out before.
 */
#include "import/import_source.h"

#include "cli_run/cli_failure.h"
#include "platform/raised_error.h"

namespace dg {

// Standard input as the first pass reads it, each block also written to the
// scratch file.
class ImportSource::CopyingBytes final : public ByteSource {
 public:
  CopyingBytes(File& input, File& scratch) : input_(input), scratch_(scratch) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t got = input_.read(buffer, size);
    if (got != 0) scratch_.write(buffer, got);
    return got;
  }

 private:
  File& input_;
  File& scratch_;
};

// The scratch file from its first byte.
class ImportSource::ScratchBytes final : public ByteSource {
 public:
  explicit ScratchBytes(File& scratch) : scratch_(scratch) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t got = scratch_.read_at(offset_, buffer, size);
    offset_ += got;
    return got;
  }

 private:
  File& scratch_;
  std::uint64_t offset_ = 0;
};

ImportSource::ImportSource(FileSystem& files, const std::string& operand)
    : files_(files), operand_(operand), name_(operand == "-" ? "standard input" : operand) {
  try {
    if (operand == "-") {
      file_ = files.open_standard_input();
      scratch_ = files.create_scratch();
    } else {
      file_ = files.open_for_reading(operand);
    }
  } catch (const RaisedError& error) {
    // With operand "-", file_ set and scratch_ still null, standard input did open and making the
    // copy failed; otherwise the source itself is named.
    throw file_failure(scratch_ || operand != "-" || !file_ ? name_ : "a scratch copy of standard input", error);
  }
}

ImportSource::~ImportSource() = default;

ByteSource& ImportSource::first_pass() {
  if (scratch_) {
    bytes_ = std::make_unique<CopyingBytes>(*file_, *scratch_);
  } else {
    bytes_ = std::make_unique<FileBytes>(*file_);
  }
  return *bytes_;
}

ByteSource& ImportSource::second_pass() {
  // The scratch file holds only what the first pass read, so that pass must have reached its end.
  if (scratch_) {
    bytes_ = std::make_unique<ScratchBytes>(*scratch_);
  } else {
    try {
      // This destroys the File the first pass read through, so its reader must not be used
      // afterwards. If opening throws, file_ keeps the old one.
      file_ = files_.open_for_reading(operand_);
    } catch (const RaisedError& error) {
      throw file_failure(name_, error);
    }
    bytes_ = std::make_unique<FileBytes>(*file_);
  }
  return *bytes_;
}

}  // namespace dg

namespace dg {

std::optional<FileIdentity> ImportSource::identity() const {
  if (scratch_ || !file_) return std::nullopt;
  return file_->identity();
}

}  // namespace dg
