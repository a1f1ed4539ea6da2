#pragma once
// Records as lines of text on standard output: tab-separated lines (check,
// dupes, export --format tsv) and CSV rows (export). Output is gathered and
// written in large blocks, always whole lines.
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

#include "store/phone_record.h"

namespace dg {

class LineWriter {
 public:
  explicit LineWriter(std::ostream& out) : out_(out) {}
  // Appends to the pending text; call line_done() after each whole line.
  std::string& pending() { return pending_; }
  // Writes the pending text once enough of it has gathered.
  void line_done();
  // Writes whatever is pending.
  void flush();

 private:
  std::ostream& out_;
  std::string pending_;
};

// The header row of an exported list, which import knows and skips.
inline const PhoneRecord kCsvHeader{"number", "real_name", "handle"};

// The three fields separated by tabs, ended by LF. A tab, CR or LF inside a
// field (possible only in a list edited by other means) is written as \t,
// \r or \n, so that every record stays one line of three fields; every
// other byte is written as it stands.
void append_tsv_line(std::string& text, std::string_view number, std::string_view real_name,
                     std::string_view handle);
inline void append_tsv_line(std::string& text, const PhoneRecord& record) {
  append_tsv_line(text, record.number, record.real_name, record.handle);
}
// Any number of fields on one such line (the lines of the ban file).
void append_tsv_fields(std::string& text, std::initializer_list<std::string_view> fields);

// One CSV row ended by CR LF: a field is quoted, its double quotes
// doubled, when it holds a comma, a double quote, a CR or an LF, or begins
// or ends with a blank; every other byte is written as it stands.
void append_csv_row(std::string& text, std::string_view number, std::string_view real_name,
                    std::string_view handle);
inline void append_csv_row(std::string& text, const PhoneRecord& record) {
  append_csv_row(text, record.number, record.real_name, record.handle);
}

}  // namespace dg
