/*
 * Builds a workbook in a scratch folder and copies the finished file to the caller's output.
 * create() finds the library and picks the folder's parent; the constructor opens the workbook,
 * add_row() appends rows, and finish() closes, copies and removes the folder. Errors from writing
 * cells are held back until finish(). A file dropped without finish() is cleaned up by the
 * destructor.
 */
#include "platform/linux/spreadsheets/xlsx_spreadsheets.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/path_text.h"
#include "platform/linux/calls/errno_mapping.h"
#include "platform/linux/calls/owned_descriptor.h"
#include "platform/linux/spreadsheets/xlsx_library.h"
#include "platform/raised_error.h"

namespace dg {

#ifdef DIALGUARD_HAVE_XLSXWRITER

namespace {

// Column widths in characters: the number, then the two texts.
constexpr double kNumberWidth = 12;
constexpr double kTextWidth = 30;

class XlsxFile final : public SpreadsheetFile {
 public:
  XlsxFile(const XlsxCalls& calls, const std::string& scratch_space) : calls_(calls) {
    // mkdtemp writes the new name over the XXXXXX, so the pattern must be a writable string.
    std::string pattern = path_in(scratch_space, "dialguard-xlsx-XXXXXX");
    // Only the folder can be missing here: the name is new.
    if (::mkdtemp(pattern.data()) == nullptr) throw file_error(errno, scratch_space, errno == ENOENT);
    folder_ = pattern;
    path_ = folder_;
    scratch_ = folder_ + "/export.xlsx";
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one begins, so rows must be written in ascending
    // order, as row_ does.
    options.constant_memory = 1;  // rows go to a scratch file as written
    options.tmpdir = folder_.data();
    workbook_ = calls_.new_workbook(scratch_.c_str(), &options);
    if (workbook_ == nullptr) {
      // A constructor that throws gets no destructor call, so each failure from here on removes
      // the folder itself.
      remove_folder();
      throw RaisedError(error_number::kOutOfMemory, 0, path_);
    }
    sheet_ = calls_.add_worksheet(workbook_, nullptr);
    text_ = calls_.add_format(workbook_);
    if (sheet_ == nullptr || text_ == nullptr) {
      abandon();
      throw RaisedError(error_number::kOutOfMemory, 0, path_);
    }
    calls_.set_num_format(text_, "@");  // the Text number format: typing into a cell keeps it text too
    calls_.set_column(sheet_, 0, 0, kNumberWidth, text_);
    calls_.set_column(sheet_, 1, 2, kTextWidth, text_);
    calls_.freeze_panes(sheet_, 1, 0);  // the header row stays in view
  }
  ~XlsxFile() override {
    if (workbook_ != nullptr) abandon();
  }
  XlsxFile(const XlsxFile&) = delete;
  XlsxFile& operator=(const XlsxFile&) = delete;

  void add_row(std::span<const std::string_view> cells) override {
    for (std::size_t column = 0; column < cells.size(); ++column) {
      // A string_view need not end in a NUL, which write_string relies on.
      cell_.assign(cells[column]);
      const lxw_error error =
          calls_.write_string(sheet_, row_, static_cast<lxw_col_t>(column), cell_.c_str(), text_);
      // The first error is kept and the remaining cells are still tried; finish() turns it into an
      // exception.
      if (error != LXW_NO_ERROR && failure_ == LXW_NO_ERROR) failure_ = error;
    }
    ++row_;
  }

  // Call it once, after the last add_row(): closing frees the sheet and the format along with the
  // workbook.
  void finish(File& out) override {
    // Cleared first, so that a nonzero value after the close comes from the close, and saved
    // before remove_folder() can change it.
    errno = 0;
    const lxw_error error = calls_.close(workbook_);
    const int close_errno = errno;
    // Null tells the destructor that nothing is left to close, even when the close failed.
    workbook_ = nullptr;
    if (error != LXW_NO_ERROR || failure_ != LXW_NO_ERROR) {
      remove_folder();
      if (close_errno != 0) throw file_error(close_errno, path_);
      throw RaisedError(error_number::kDeviceIO, 0, path_);
    }
    // The destructor no longer removes the folder by now, so a failed read or write has to do it
    // here.
    try {
      copy_scratch_to(out);
    } catch (...) {
      remove_folder();
      throw;
    }
    remove_folder();
  }

 private:
  void copy_scratch_to(File& out) {
    const OwnedDescriptor scratch(::open(scratch_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!scratch.valid()) throw file_error(errno, scratch_);
    std::array<char, std::size_t{64} * 1024> buffer;
    // A file of 150,000 bytes goes out as 65,536, 65,536 and 18,928 when reads fill the buffer; a
    // read of 0 ends it.
    for (;;) {
      const ssize_t count = ::read(scratch.get(), buffer.data(), buffer.size());
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) throw file_error(errno, scratch_);
      if (count == 0) break;
      out.write(buffer.data(), static_cast<std::size_t>(count));
    }
  }

  // Closing is the library's only way to free a workbook; what it wrote goes.
  void abandon() {
    calls_.close(workbook_);
    workbook_ = nullptr;
    remove_folder();
  }
  // The file goes first, as rmdir takes only an empty folder. Results are ignored: the file may
  // not exist yet.
  void remove_folder() {
    ::unlink(scratch_.c_str());
    ::rmdir(folder_.c_str());
  }

  const XlsxCalls& calls_;
  std::string path_;
  std::string folder_;
  std::string scratch_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  lxw_format* text_ = nullptr;
  lxw_row_t row_ = 0;
  lxw_error failure_ = LXW_NO_ERROR;
  std::string cell_;  // the cell as a C string, reused
};

}  // namespace

std::unique_ptr<SpreadsheetFile> XlsxSpreadsheets::create() {
  const XlsxCalls* calls = xlsx_calls(library_.c_str());
  if (calls == nullptr) throw RaisedError(error_number::kFileNotFound, ENOENT, library_);
  const char* folder = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as unset.
  return std::make_unique<XlsxFile>(*calls, folder != nullptr && *folder != '\0' ? folder : "/tmp");
}

#else

// Without the library at build time, the caller gets the same error as when it cannot be loaded.
std::unique_ptr<SpreadsheetFile> XlsxSpreadsheets::create() {
  throw RaisedError(error_number::kFileNotFound, ENOENT, library_);
}

#endif  // DIALGUARD_HAVE_XLSXWRITER

XlsxSpreadsheets::XlsxSpreadsheets(std::string library) : library_(std::move(library)) {}

}  // namespace dg
