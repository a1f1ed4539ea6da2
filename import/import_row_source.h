#pragma once
// Where an import's rows come from (a CSV file, a BBS's user base), one at a
// time, each converted to the list's bytes and checked as every entered
// record is (interchange/entry_rules.h). A row that cannot be imported is
// refused alone: the source has passed over it and goes on with the next.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "interchange/entry_rules.h"
#include "interchange/text_encoding.h"
#include "store/list/phone_record.h"

namespace dg {

struct ImportRow {
  long line = 0;          // where the row stands in its source, from 1: the same on every pass
  std::string label;      // the row in messages: "line 12", "user 12"
  PhoneRecord record;     // in the list's bytes
  RecordChanges changes;  // what --transliterate changed
};

// A row refused: why, and where its bytes lie in the source (for the
// rejects file, which holds it as it stood).
class BadRow : public std::exception {
 public:
  BadRow(long line, std::string label, std::string reason, std::size_t column = 0)
      : line_(line), label_(std::move(label)), reason_(std::move(reason)), column_(column) {}
  long line() const { return line_; }
  const std::string& label() const { return label_; }
  const std::string& reason() const { return reason_; }
  // The field's column, from 1; 0 for the row as a whole.
  std::size_t column() const { return column_; }
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  // For a text that is not UTF-8: which encoding it likely is.
  std::optional<LikelyEncoding> not_utf8;
  // A number refused for its length whose digits alone are 10 (--digits
  // would store it).
  bool ten_digits_within = false;
  // The row as the rejects file gives it when its bytes are not CSV (a
  // user base's record): CSV fields without a line end. Empty: the bytes.
  std::string as_csv;
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  long line_;
  std::string label_;
  std::string reason_;
  std::size_t column_;
};

class ImportRowSource {
 public:
  virtual ~ImportRowSource() = default;
  // Reads the next row into row; false at the end. Raises BadRow for a row
  // that cannot be imported (the next call reads the row after it),
  // CsvFormatError for a source that cannot be read as a whole (a header
  // without the columns, a file of another format), RaisedError when
  // reading fails.
  virtual bool next(ImportRow& row) = 0;
  // The rejects file's header after its first column ("problem"): where
  // the source's own header row lies in it (after its first column when
  // that is a rejects file's "problem" already), or, when it has none, the
  // header text itself (CSV, without a line end).
  struct RejectsHeader {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::string text;
    char separator = ',';  // the source's, which the rejects file keeps
  };
  virtual RejectsHeader rejects_header() const = 0;
};

}  // namespace dg
