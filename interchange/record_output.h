#pragma once
// Records as lines on standard output, in one of the formats scripts read:
// tab-separated lines (the default of check, dupes and bans), CSV rows (as
// export writes them) or JSON, one object per line. Each field is shown in
// the output's form (text_encoding.h): UTF-8, the bytes as they are, or the
// screen's glyphs on a terminal. Output is gathered and written in large
// blocks, always whole lines.
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "interchange/text_encoding.h"
#include "store/list/phone_record.h"
#include "store/list/record_format.h"
#include "store/list/record_view.h"

namespace dg {

// "tsv", "csv" or "json" (as --format takes them); nothing for another.
std::optional<RecordFormat> record_format_named(std::string_view name);

// Whether a field needs export --spreadsheet-safe's apostrophe: it begins
// with = + - @ TAB or CR, which a spreadsheet program reads as a formula
// (or a separator), or with apostrophes and then one of them, so that
// import --spreadsheet-safe, which takes one apostrophe off such a field,
// gives every field back as it was.
bool needs_spreadsheet_prefix(std::string_view field);

// The header row of an exported list, which import knows by its names.
inline const PhoneRecord kCsvHeader{"number", "real_name", "handle"};

class RecordOutput {
 public:
  // JSON is always UTF-8: in the form of bytes as they are it is UTF-8 too.
  RecordOutput(std::ostream& out, RecordFormat format, OutputForm form);
  // Writes the UTF-8 byte order mark (export --bom), before anything else.
  void byte_order_mark();
  // From here on a CSV or TSV field that a spreadsheet program would take
  // for a formula gets an apostrophe in front (export --spreadsheet-safe):
  // see spreadsheet_safe_prefix.
  void prefix_formula_starts() { spreadsheet_safe_ = true; }
  // The header row (number, real_name, handle); JSON has none.
  void header();
  void write(const RecordView& record);
  void write(const PhoneRecord& record) { write(RecordView::of(record)); }
  // The same for records lying one after another in the list's read
  // buffer, as PhoneList::next_batch hands them out (in_buffer).
  void write_buffered(std::span<const RecordView> records);
  // CSV rows straight from the read buffer's bytes from a record's first
  // (plain_csv.h): how many whole records were written, and where the last
  // ended. None in another format, or where the records are not plain.
  std::pair<const char*, std::size_t> write_plain_bytes(std::string_view bytes);
  // Rows another RecordOutput of the same format, form and options made
  // (for a chunk of a large list, on another thread): whole lines, written
  // after those before.
  void write_made_rows(std::string_view rows);
  // Lines of other fields (the ban file's patterns and reasons): values in
  // order, keys naming them in JSON; the header row is the keys.
  void write_fields(std::span<const std::string_view> keys, std::span<const std::string_view> values);
  void header_fields(std::span<const std::string_view> keys);
  // Writes whatever is pending. What is pending when the output is dropped
  // without a flush is never written (a failed export writes whole rows).
  void flush();

 private:
  void field(std::string_view list_text, bool first);
  void end_line();

  std::ostream& out_;
  RecordFormat format_;
  OutputForm form_;
  std::string pending_;
  std::string shown_;  // one field in the output's form, reused
  bool spreadsheet_safe_ = false;
  std::unique_ptr<char[]> plain_;  // rows made straight from the list's bytes
  std::size_t plain_size_ = 0;
};

}  // namespace dg
