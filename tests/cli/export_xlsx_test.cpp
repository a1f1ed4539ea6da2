// export --format xlsx: the header and one row of text cells per record,
// each field as the UTF-8 export gives it; the workbook only when whole.
#include <gtest/gtest.h>

#include "platform/raised_error.h"
#include "tests/cli/cli_runner.h"

namespace dg {
namespace {

using testing::FileOperation;
using testing::MemoryFileSystem;
using testing::run_cli;
using testing::stored;

struct FakeWorkbooks final : Spreadsheets {
  struct Book final : SpreadsheetFile {
    explicit Book(FakeWorkbooks& owner) : owner_(owner) {}
    // Copies the views into strings, because finish() reads the rows after add_row() has returned
    // and the viewed text need not last that long.
    void add_row(std::span<const std::string_view> cells) override {
      rows_.emplace_back(cells.begin(), cells.end());
    }
    // The workbook's bytes: its rows, cells joined by '|'.
    void finish(File& out) override {
      // Throws before finished is set and before a byte is written, so a failed finish leaves
      // finished as it was.
      if (owner_.fail_finish) throw RaisedError(error_number::kDiskFull, 28, "out.xlsx");
      owner_.finished = rows_;
      for (const auto& row : rows_) {
        std::string line;
        for (const std::string& cell : row) line += (line.empty() ? "" : "|") + cell;
        line += '\n';
        out.write(line.data(), line.size());
      }
    }
    // The results must outlive the Book, which is destroyed with its unique_ptr, so they are kept
    // in the owner.
    FakeWorkbooks& owner_;
    std::vector<std::vector<std::string>> rows_;
  };
  std::unique_ptr<SpreadsheetFile> create() override {
    ++made;
    return std::make_unique<Book>(*this);
  }
  int made = 0;
  // Empty until a finish() gets past its failure check, which tells "not finished" apart from a
  // workbook finished with no rows. Nothing resets it between runs.
  std::optional<std::vector<std::vector<std::string>>> finished;
  bool fail_finish = false;
};

class ExportXlsxTest : public ::testing::Test {
 protected:
  testing::CliRun run(std::vector<std::string> args) {
    return run_cli(disk, std::move(args), [&](CliEnvironment& environment) { environment.spreadsheets = &books; });
  }
  MemoryFileSystem disk;
  FakeWorkbooks books;
};

TEST_F(ExportXlsxTest, EveryRecordIsARowOfTextCellsAsTheUtf8ExportShowsThem) {
  // Byte 0x89 is 'ë' and 0x01 is '☺' in code page 437, so the second record shows the conversion
  // to UTF-8. The first shows that a leading "=" gets no prefix and that the zeros of 0070101234
  // stay.
  disk.set_file("DGLIST.DAT", stored("0070101234", "=HYPERLINK(\"x\")", "007Bond") +
                                  stored("5550109876", "Zo\x89 \x01", "+1 @me"));
  auto result = run({"export", "--format", "xlsx", "-o", "out.xlsx"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(disk.file("out.xlsx"),
            "number|real_name|handle\n0070101234|=HYPERLINK(\"x\")|007Bond\n"
            "5550109876|Zo\u00eb \u263a|+1 @me\n");
  // The cells are compared as well as the joined text, since a '|' inside a cell would look like a
  // boundary in the text.
  const std::vector<std::vector<std::string>> expected = {
      {"number", "real_name", "handle"},
      {"0070101234", "=HYPERLINK(\"x\")", "007Bond"},
      {"5550109876", "Zo\u00eb \u263a", "+1 @me"},
  };
  EXPECT_EQ(books.finished, expected);
}

TEST_F(ExportXlsxTest, MistakesAndFailuresAreToldAndNoWorkbookIsLeft) {
  disk.set_file("DGLIST.DAT", stored("5550109876", "Bo Tran", "Kite"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"export", "--format", "xlsx"}, "export --format xlsx writes a file: --output FILE"},
      {{"export", "--format", "xlsx", "-o", "out.xlsx", "--bom"},
       "export --format xlsx holds every cell as text already: no --bom, --spreadsheet-safe or --encoding"},
      {{"export", "-o", "out.csv"}, "export --output is for --format xlsx; other formats go to standard output"},
      {{"export", "--format", "json", "--spreadsheet-safe"},
       "export --spreadsheet-safe is for CSV and TSV, not --format json"},
  };
  // Compares the first line of the message alone, so further lines of advice may follow it.
  for (const Case& c : cases) {
    auto result = run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n')), "dialguard: " + c.message);
  }
  // Has to come before the runs below, which do reach create(): it shows that all four mistakes
  // were refused before a workbook was begun.
  EXPECT_EQ(books.made, 0);
  books.fail_finish = true;
  auto result = run({"export", "--format", "xlsx", "-o", "out.xlsx"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("out.xlsx"), std::string::npos) << result.err;
  EXPECT_FALSE(books.finished);
  EXPECT_FALSE(disk.exists("out.xlsx"));
  // A list that cannot be read: the workbook is never finished.
  books.fail_finish = false;
  // fail_finish is off by now, so a finish() call would have set finished. That it stays empty
  // proves the read error stopped the export earlier.
  disk.fail_call(FileOperation::kRead, 1, error_number::kDeviceIO);
  result = run({"export", "--format", "xlsx", "-o", "out.xlsx"});
  EXPECT_EQ(result.status, 2);
  EXPECT_FALSE(books.finished);
  EXPECT_FALSE(disk.exists("out.xlsx"));
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// The workbook is written under whatever name is given; a name a
// spreadsheet program would not take for a workbook is warned of.
TEST_F(ExportXlsxTest, ANameNotEndingInXlsxIsWarnedOfAndWrittenAllTheSame) {
  disk.set_file("DGLIST.DAT", stored("5550109876", "Bo Tran", "Kite"));
  const struct {
    const char* path;
    std::string err;
  } cases[] = {
      {"calls.xlsx", ""},
      {"Calls.XLSX", ""},
      {"calls.csv",
       "dialguard: warning: export --format xlsx writes a workbook, but calls.csv ends in '.csv', not '.xlsx', so "
       "a spreadsheet program may not open it as one\n"},
      {"calls",
       "dialguard: warning: export --format xlsx writes a workbook, but calls has no .xlsx ending, so a "
       "spreadsheet program may not open it as one\n"},
  };
  // The odd names still give status 0 and a file; the warning on standard error is the one
  // difference. "Calls.XLSX" gets none, so the ending is matched in any letter case.
  for (const auto& c : cases) {
    auto exported = run({"export", "--format", "xlsx", "-o", c.path});
    EXPECT_EQ(exported.status, 0) << c.path;
    EXPECT_EQ(exported.err, c.err) << c.path;
    EXPECT_TRUE(disk.exists(c.path)) << c.path;
  }
}

}  // namespace
}  // namespace dg
