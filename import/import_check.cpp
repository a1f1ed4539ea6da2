/*
 * Reads an import's source to its end, sorting the rows into a count of good ones and a list of
 * bad ones, and puts the bad ones into words. check_every_row fills a CheckedRows, which
 * bad_row_lines turns into the text of a refusal. Bad rows are kept in reading order, so messages
 * and line numbers follow the source.
 */
#include "import/import_check.h"

#include "cli_run/cli_messages.h"

namespace dg {

std::vector<long> CheckedRows::bad_lines() const {
  std::vector<long> lines;
  lines.reserve(bad.size());
  // ImportBatches looks these up by binary search, so they must stay in rising order.
  for (const BadRow& row : bad) lines.push_back(row.line());
  return lines;
}

CheckedRows check_every_row(ImportRowSource& rows, const std::function<void(long line)>& before_each) {
  CheckedRows checked;
  ImportRow row;
  long line = 0;
  for (;;) {
    // Gets the line of the last row read, good or bad, and 0 before the first. It stands outside
    // the try, so whatever it raises ends the check.
    before_each(line);
    try {
      if (!rows.next(row)) break;
      line = row.line;
      ++checked.good;
    } catch (BadRow& bad) {
      line = bad.line();
      if (bad.ten_digits_within) ++checked.ten_digits_within;
      if (bad.not_utf8) {
        checked.not_utf8 = checked.not_utf8 ? combined(*checked.not_utf8, *bad.not_utf8) : *bad.not_utf8;
      }
      // Comes last because the move may empty the row, whose line and hints are read above.
      checked.bad.push_back(std::move(bad));
    }
  }
  return checked;
}

std::string bad_row_lines(const std::string& source_name, const CheckedRows& checked, std::size_t shown,
                          const std::optional<std::string>& rejects_path, bool dry_run) {
  std::string text;
  const std::size_t count = checked.bad.size();
  for (std::size_t i = 0; i < count && i < shown; ++i) {
    const BadRow& bad = checked.bad[i];
    std::string where = bad.label();
    if (bad.column() != 0) where += ", column " + std::to_string(bad.column());
    text += message_about(source_name, where + ": " + bad.reason()) + "\n";
  }
  if (count > shown) {
    text += "dialguard: " + source_name + ": " + std::to_string(count - shown) + " more bad " +
            (count - shown == 1 ? "row" : "rows") +
            (rejects_path ? (dry_run ? "; all of them would be in " : "; all of them are in ") + *rejects_path
                          : std::string("; --rejects FILE lists them all")) +
            "\n";
  }
  if (checked.not_utf8) {
    text += message_about(source_name, "not UTF-8 text; " + not_utf8_hint(*checked.not_utf8)) + "\n";
  }
  if (checked.ten_digits_within != 0) {
    const long n = checked.ten_digits_within;
    // One of one gives "the bad row's number has", two of five "2 bad rows' numbers have".
    text += message_about(source_name, (static_cast<std::size_t>(n) == count
                                            ? std::string(n == 1 ? "the bad row's" : "every bad row's")
                                            : std::to_string(n) + " bad rows'") +
                                           (n == 1 ? " number has" : " numbers have") +
                                           " 10 digits once the punctuation is dropped: --digits stores the "
                                           "digits alone") +
            "\n";
  }
  return text;
}

}  // namespace dg
