#pragma once
// Helpers for the tests of the Linux printers: a fresh directory, a file's
// bytes, and sending a text through a printer.
#include <functional>
#include <string>
#include <string_view>

#include "platform/printer.h"
#include "tests/fakes/outcomes.h"

namespace dg::testing {

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string path(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// The file's bytes, "" when it cannot be read.
std::string file_bytes(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);

// Sends every byte of text.
void send_text(Printer& printer, std::string_view text);

// A listing's worth of printed bytes: lines of text with CR LF, and a line
// that the automatic line end cut.
std::string sample_listing();

}  // namespace dg::testing
