// XlsxSpreadsheets: a workbook is written whole to its output, and its
// scratch folder never stays behind. (What the cells hold is read back
// by a spreadsheet program in the end-to-end tests.)
#include "platform/linux/spreadsheets/xlsx_spreadsheets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "platform/raised_error.h"
#include "tests/platform/printing/printer_test_support.h"

namespace dg {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;
using testing::TempDirectory;

// Counts direct children and does not descend into subfolders; an empty folder gives 0, since
// directory_iterator leaves out . and .., and a folder that cannot be opened makes it throw.
std::size_t entries_in(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

// The second row has text that could be mistaken for something else: a number with leading zeros,
// a string that starts like a formula, and a name whose first letter takes two bytes in UTF-8.
void write_two_rows(SpreadsheetFile& file) {
  const std::array<std::string_view, 3> header{"number", "real_name", "handle"};
  const std::array<std::string_view, 3> row{"0070101234", "=SUM(A1:A2)", "\xC3\x85sa"};
  file.add_row(header);
  file.add_row(row);
}

#ifdef DIALGUARD_HAVE_XLSXWRITER
// The scratch space in a folder of the test's own ($TMPDIR), so that what
// stays behind can be counted.
class ScratchSpace {
 public:
  ScratchSpace() {
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because the pointer from getenv may no longer hold after the setenv below.
    if (old != nullptr) old_ = old;
    ::setenv("TMPDIR", folder_.path().c_str(), 1);
  }
  // Runs before folder_ is destroyed, so TMPDIR stops naming the folder first. A variable that was
  // unset is unset again, not left as an empty string.
  ~ScratchSpace() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  ScratchSpace(const ScratchSpace&) = delete;
  ScratchSpace& operator=(const ScratchSpace&) = delete;
  std::size_t entries() const { return entries_in(folder_.path()); }

 private:
  TempDirectory folder_;
  std::optional<std::string> old_;
};

// An output that takes room bytes, then raises 61 naming "out.xlsx".
struct FillingFile final : File {
  explicit FillingFile(std::size_t room) : room(room) {}
  void write(const char* data, std::size_t size) override {
    // Checked before the append, so a refused write stores nothing. With room 100 and 90 bytes
    // held, 10 more fit and 11 raise.
    if (bytes.size() + size > room) throw RaisedError(error_number::kDiskFull, 28, "out.xlsx");
    bytes.append(data, size);
  }
  std::size_t read(char*, std::size_t) override { return 0; }
  std::uint64_t size() override { return bytes.size(); }
  std::size_t read_at(std::uint64_t, char*, std::size_t) override { return 0; }
  void truncate(std::uint64_t) override {}
  void sync() override {}
  void lock(LockMode) override {}
  bool try_lock(LockMode) override { return true; }
  void unlock() override {}
  void close() override {}
  std::size_t room;
  std::string bytes;
};

TEST(XlsxSpreadsheets, AFinishedWorkbookIsWrittenWholeToItsOutputAndItsScratchGoes) {
  ScratchSpace scratch;
  FillingFile out(std::size_t{1} << 30);
  XlsxSpreadsheets spreadsheets;
  auto file = spreadsheets.create();
  write_two_rows(*file);
  // Shows that the scratch really goes to TMPDIR; without this, the count of 0 at the end would
  // also pass if it had been put elsewhere.
  EXPECT_EQ(scratch.entries(), 1U);
  file->finish(out);
  EXPECT_EQ(out.bytes.substr(0, 2), "PK");  // a zip container, as every xlsx is
  EXPECT_GT(out.bytes.size(), 1000U);
  EXPECT_EQ(scratch.entries(), 0U);
}

TEST(XlsxSpreadsheets, AWorkbookNeverFinishedOrNotTakenLeavesNoScratch) {
  ScratchSpace scratch;
  {
    XlsxSpreadsheets spreadsheets;
    auto file = spreadsheets.create();
    write_two_rows(*file);
  }
  EXPECT_EQ(scratch.entries(), 0U);
  // Far less than the 1000 bytes the test above expects the same rows to exceed, so finish must
  // run out of room.
  FillingFile small(100);
  XlsxSpreadsheets spreadsheets;
  auto file = spreadsheets.create();
  write_two_rows(*file);
  try {
    file->finish(small);
    FAIL() << "finished";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), error_number::kDiskFull);
    EXPECT_EQ(error.context(), "out.xlsx");
  }
  // Counted while file is still alive, so the failed finish itself must have removed the scratch,
  // not the destructor.
  EXPECT_EQ(scratch.entries(), 0U);
}

TEST(XlsxSpreadsheets, ScratchSpaceThatCannotBeMadeRaisesTheFileTablesNumberWithItsPath) {
  TempDirectory folder;
  const std::string missing = folder.path() + "/no such folder";
  const char* old = std::getenv("TMPDIR");
  const std::optional<std::string> saved = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TMPDIR", missing.c_str(), 1);
  XlsxSpreadsheets spreadsheets;
  try {
    spreadsheets.create();
    // ADD_FAILURE and not FAIL, which would return here and skip putting TMPDIR back.
    ADD_FAILURE() << "created";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), 76);  // path not found
    EXPECT_EQ(error.context(), missing);
  }
  if (saved)
    ::setenv("TMPDIR", saved->c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}
#endif

// Stands outside the #ifdef, so it runs whether or not DIALGUARD_HAVE_XLSXWRITER is defined.
TEST(XlsxSpreadsheets, WithoutTheLibraryCreateRaises53NamingIt) {
  XlsxSpreadsheets spreadsheets("libdialguard-no-such-library.so.0");
  try {
    spreadsheets.create();
    FAIL() << "created";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), error_number::kFileNotFound);
    EXPECT_EQ(error.context(), "libdialguard-no-such-library.so.0");
  }
}

}  // namespace
}  // namespace dg
