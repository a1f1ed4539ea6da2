/*
 * Gives the printer tests a scratch folder, whole-file reads and writes, and a listing to send one
 * character at a time through the Printer interface.
 */
#include "tests/platform/printing/printer_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/raised_error.h"

namespace dg::testing {

namespace fs = std::filesystem;

TempDirectory::TempDirectory() {
  std::string pattern = (fs::temp_directory_path() / "dialguard-printer-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so the path is copied only afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string file_bytes(const std::string& path) {
  // A missing file reads as empty.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, std::string_view bytes) {
  // Replaces what the file held; the temporary stream closes, and so flushes, at the semicolon.
  std::ofstream(path, std::ios::binary) << bytes;
}

void send_text(Printer& printer, std::string_view text) {
  // An error raised by send leaves the loop, and the rest of the text is not sent.
  for (char c : text) printer.send(static_cast<std::uint8_t>(c));
}

std::string sample_listing() {
  return "DIALGUARD Version .01 by CORVANE Software\r\n"
         "The Velmire BBS  555-010-4477\r\n\r\n\r\n"
         "5550101234  Ann Lee                         Quill\r\n"
         "5550109876  Bo Tran                         " +
         std::string(36, 'k') +
         "\r\n\r\n"
         "\x1b[2J bytes \xff pass unchanged\r\n";
}

}  // namespace dg::testing
