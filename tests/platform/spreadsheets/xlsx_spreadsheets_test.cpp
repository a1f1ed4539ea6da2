// XlsxSpreadsheets: a workbook appears whole at its path or not at all, and
// its scratch folder never stays behind. (What the cells hold is read back
// by a spreadsheet program in the end-to-end tests.)
#include "platform/linux/spreadsheets/xlsx_spreadsheets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/raised_error.h"
#include "tests/platform/printing/printer_test_support.h"

namespace dg {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;
using testing::TempDirectory;

std::size_t entries_in(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

void write_two_rows(SpreadsheetFile& file) {
  const std::array<std::string_view, 3> header{"number", "real_name", "handle"};
  const std::array<std::string_view, 3> row{"0070101234", "=SUM(A1:A2)", "\xC3\x85sa"};
  file.add_row(header);
  file.add_row(row);
}

#ifdef DIALGUARD_HAVE_XLSXWRITER
TEST(XlsxSpreadsheets, AFinishedWorkbookReplacesTheFileAtItsPathAndLeavesNothingElse) {
  TempDirectory folder;
  const std::string path = folder.path() + "/list.xlsx";
  { std::ofstream(path) << "an older export"; }
  XlsxSpreadsheets spreadsheets;
  auto file = spreadsheets.create(path);
  write_two_rows(*file);
  file->finish();
  EXPECT_EQ(file_bytes(path).substr(0, 2), "PK");  // a zip container, as every xlsx is
  EXPECT_EQ(entries_in(folder.path()), 1U);
}

TEST(XlsxSpreadsheets, AWorkbookNeverFinishedLeavesTheOldFileAndNoScratchFolder) {
  TempDirectory folder;
  const std::string path = folder.path() + "/list.xlsx";
  { std::ofstream(path) << "an older export"; }
  {
    XlsxSpreadsheets spreadsheets;
    auto file = spreadsheets.create(path);
    write_two_rows(*file);
  }
  EXPECT_EQ(file_bytes(path), "an older export");
  EXPECT_EQ(entries_in(folder.path()), 1U);
}

TEST(XlsxSpreadsheets, AFolderThatCannotTakeTheFileRaisesTheFileTablesNumberWithThePath) {
  TempDirectory folder;
  const std::string missing = folder.path() + "/no such folder/list.xlsx";
  XlsxSpreadsheets spreadsheets;
  try {
    spreadsheets.create(missing);
    FAIL() << "created";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), 76);  // path not found
    EXPECT_EQ(error.context(), missing);
  }
  // A name that is a folder: the rename at the end fails, nothing is left.
  const std::string taken = folder.path() + "/taken";
  fs::create_directory(taken);
  auto file = spreadsheets.create(taken);
  write_two_rows(*file);
  EXPECT_THROW(file->finish(), RaisedError);
  EXPECT_TRUE(fs::is_directory(taken));
  EXPECT_EQ(entries_in(folder.path()), 1U);
}
#endif

TEST(XlsxSpreadsheets, WithoutTheLibraryCreateRaises53NamingIt) {
  XlsxSpreadsheets spreadsheets("libdialguard-no-such-library.so.0");
  try {
    spreadsheets.create("unused.xlsx");
    FAIL() << "created";
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.number(), error_number::kFileNotFound);
    EXPECT_EQ(error.context(), "libdialguard-no-such-library.so.0");
  }
}

}  // namespace
}  // namespace dg
