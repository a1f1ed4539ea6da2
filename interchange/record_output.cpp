#include "interchange/record_output.h"

#include <algorithm>

#include "store/list/plain_csv.h"
#include "store/list/plain_rows.h"

namespace dg {

namespace {

constexpr std::size_t kBlockSize = std::size_t{64} * 1024;
constexpr std::size_t kPlainSlice = std::size_t{128} * 1024;

constexpr std::string_view kJsonKeys[] = {"{\"number\":\"", "\",\"real_name\":\"", "\",\"handle\":\""};

// A tab, CR or LF inside a field (possible only in a list edited by other
// means, and shown as such only in the form of bytes as they are) is
// written as \t, \r or \n, so that every record stays one line of three
// fields.
void append_tsv_field(std::string& text, std::string_view field) {
  if (field.find_first_of("\t\r\n") == std::string_view::npos) {
    text += field;  // the usual case, in one piece
    return;
  }
  for (char c : field) {
    switch (c) {
      case '\t': text += "\\t"; break;
      case '\r': text += "\\r"; break;
      case '\n': text += "\\n"; break;
      default: text += c;
    }
  }
}

// Quoted, its double quotes doubled, when it holds a comma, a double quote,
// a CR or an LF, or begins or ends with a blank.
void append_csv_field(std::string& text, std::string_view field) {
  const bool quoted = !field.empty() && (field.front() == ' ' || field.back() == ' ' ||
                                         field.find_first_of(",\"\r\n") != std::string_view::npos);
  if (!quoted) {
    text += field;
    return;
  }
  text += '"';
  for (char c : field) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

void append_json_text(std::string& text, std::string_view field) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20) {
      // The UTF-8 form has no control characters; kept for safety all the same.
      text += "\\u00";
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    } else {
      text += c;
    }
  }
}

}  // namespace

std::optional<RecordFormat> record_format_named(std::string_view name) {
  if (name == "tsv") return RecordFormat::kTsv;
  if (name == "csv") return RecordFormat::kCsv;
  if (name == "json") return RecordFormat::kJson;
  return std::nullopt;
}

bool needs_spreadsheet_prefix(std::string_view field) {
  const std::size_t quotes = field.find_first_not_of('\'');
  if (quotes == std::string_view::npos) return false;
  const char first = field[quotes];
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

RecordOutput::RecordOutput(std::ostream& out, RecordFormat format, OutputForm form)
    : out_(out),
      format_(format),
      form_(format == RecordFormat::kJson && form == OutputForm::kBytes ? OutputForm::kUtf8 : form) {}

void RecordOutput::byte_order_mark() { pending_ += "\xEF\xBB\xBF"; }

void RecordOutput::header() {
  if (format_ == RecordFormat::kJson) return;
  write(kCsvHeader);
}

void RecordOutput::field(std::string_view list_text, bool first) {
  shown_.clear();
  append_shown(shown_, list_text, form_);
  // Judged as the spreadsheet program will read the field.
  if (spreadsheet_safe_ && format_ != RecordFormat::kJson && needs_spreadsheet_prefix(shown_))
    shown_.insert(0, 1, '\'');
  switch (format_) {
    case RecordFormat::kTsv:
      if (!first) pending_ += '\t';
      append_tsv_field(pending_, shown_);
      break;
    case RecordFormat::kCsv:
      if (!first) pending_ += ',';
      append_csv_field(pending_, shown_);
      break;
    case RecordFormat::kJson: append_json_text(pending_, shown_); break;
  }
}

void RecordOutput::write(const RecordView& record) {
  const std::string_view fields[] = {record.number, record.real_name, record.handle};
  for (std::size_t i = 0; i < 3; ++i) {
    if (format_ == RecordFormat::kJson) pending_ += kJsonKeys[i];
    field(fields[i], i == 0);
  }
  end_line();
}

void RecordOutput::write_buffered(std::span<const RecordView> records) {
  // Plain text, which every form shows as it is, is copied in one go.
  if (!spreadsheet_safe_ && plain_rows_fit(records, format_)) {
    append_plain_rows(pending_, records, format_);
    if (pending_.size() >= kBlockSize) flush();
    return;
  }
  for (const RecordView& record : records) write(record);
}

std::pair<const char*, std::size_t> RecordOutput::write_plain_bytes(std::string_view bytes) {
  // Printable ASCII is shown as it is in every form.
  if (format_ != RecordFormat::kCsv || spreadsheet_safe_) return {nullptr, 0};
  // A slice at a time, so the rows' buffer stays small whatever the read
  // buffer holds (the bytes after the slice are readable, as the rows'
  // writer needs); the caller comes back for the rest.
  bytes = bytes.substr(0, std::min(bytes.size(), kPlainSlice));
  const std::size_t room = plain_csv_room(bytes);
  if (plain_size_ < room) {
    plain_ = std::make_unique_for_overwrite<char[]>(room);  // not cleared first
    plain_size_ = room;
  }
  std::size_t length = 0;
  const PlainCsvStop stop = write_plain_csv_rows(plain_.get(), bytes, length);
  // Short rows wait with the rest, so that a short export that fails
  // writes nothing; a long run goes out as it is, after what is pending.
  if (pending_.size() + length < kBlockSize) {
    pending_.append(plain_.get(), length);
  } else {
    flush();
    out_.write(plain_.get(), static_cast<std::streamsize>(length));
  }
  return {stop.at, stop.records};
}

void RecordOutput::write_fields(std::span<const std::string_view> keys, std::span<const std::string_view> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (format_ == RecordFormat::kJson) {
      pending_ += i == 0 ? "{\"" : "\",\"";
      append_json_text(pending_, keys[i]);
      pending_ += "\":\"";
    }
    field(values[i], i == 0);
  }
  end_line();
}

void RecordOutput::header_fields(std::span<const std::string_view> keys) {
  if (format_ != RecordFormat::kJson) write_fields(keys, keys);
}

void RecordOutput::end_line() {
  pending_ += format_ == RecordFormat::kCsv ? "\r\n" : format_ == RecordFormat::kJson ? "\"}\n" : "\n";
  if (pending_.size() >= kBlockSize) flush();
}

void RecordOutput::write_made_rows(std::string_view rows) {
  if (pending_.size() + rows.size() < kBlockSize) {
    pending_.append(rows);
    return;
  }
  flush();
  out_.write(rows.data(), static_cast<std::streamsize>(rows.size()));
}

void RecordOutput::flush() {
  if (pending_.empty()) return;
  out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  pending_.clear();
}

}  // namespace dg
