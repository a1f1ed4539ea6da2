#include "import/rejects_file.h"

#include <algorithm>
#include <string>

namespace dg {

namespace {

constexpr std::size_t kWriteSize = std::size_t{64} * 1024;
constexpr std::size_t kWholeRow = std::size_t{16} * 1024;  // a row longer is streamed

// The source's bytes, read once in order, handed on a buffer's worth at a
// time: a row of any length costs no more memory than that.
class SpanCopier {
 public:
  explicit SpanCopier(ByteSource& source) : source_(source) {}
  // Hands the bytes [begin, end) to take, in pieces; spans come in order.
  template <typename Take>
  void copy(std::uint64_t begin, std::uint64_t end, Take&& take_piece) {
    while (at_ < end) {
      if (position_ == filled_) {
        filled_ = source_.read(buffer_.data(), buffer_.size());
        position_ = 0;
        if (filled_ == 0) return;  // the source is shorter now: what there is
      }
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(filled_ - position_, end - at_));
      if (at_ + take > begin) {
        const std::uint64_t skip = begin > at_ ? begin - at_ : 0;
        take_piece(std::string_view(buffer_.data() + position_ + skip, take - skip));
      }
      position_ += take;
      at_ += take;
    }
  }

 private:
  ByteSource& source_;
  std::vector<char> buffer_ = std::vector<char>(kWriteSize);
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t at_ = 0;
};

// Closes a row copied without a line end, as the last row of a source may be; a bare CR or LF
// already there is kept.
void end_line(std::string& text) {
  if (text.empty() || (text.back() != '\n' && text.back() != '\r')) text += "\r\n";
}

}  // namespace

std::string csv_field(std::string_view text, char separator) {
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                      text.find(separator) != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

void write_rejects(File& out, ByteSource& source_again, TextEncoding encoding,
                   const ImportRowSource::RejectsHeader& header, const std::vector<BadRow>& bad) {
  std::string text = std::string("problem") + header.separator;
  SpanCopier copier(source_again);
  const auto write_pending = [&] {
    out.write(text.data(), text.size());
    text.clear();
  };
  // A row is converted whole, as rows may mix UTF-8 with other bytes: read
  // as the list's bytes (code page 437, no locale), a UTF-8 field was
  // imported as UTF-8; read as UTF-8, a row with bytes that are not is
  // converted from the encoding they likely are, so that the file is UTF-8
  // throughout. A row longer than kWholeRow (a quote never closed) is
  // streamed on from there a piece at a time.
  const auto row_as_utf8 = [&](const std::string& row) {
    if (encoding == TextEncoding::kCp437) return mixed_bytes_as_utf8(row, encoding);
    if (encoding != TextEncoding::kUtf8) return bytes_as_utf8(row, encoding);
    if (reads_as_utf8(row)) return row;
    return mixed_bytes_as_utf8(
        row, likely_encoding(row) == LikelyEncoding::kCp437 ? TextEncoding::kCp437 : TextEncoding::kCp1252);
  };
  std::string whole_row;
  const auto add_whole_row = [&] {
    const std::string converted = row_as_utf8(whole_row);
    if (text.size() + converted.size() > kWriteSize) write_pending();
    text += converted;
  };
  const auto copy_as_utf8 = [&](std::uint64_t begin, std::uint64_t end) {
    whole_row.clear();
    bool streaming = false;
    copier.copy(begin, end, [&](std::string_view piece) {
      if (streaming) {
        text += bytes_as_utf8(piece, encoding);
      } else {
        whole_row += piece;
        if (whole_row.size() <= kWholeRow) return;
        streaming = true;
        add_whole_row();
      }
      if (text.size() >= kWriteSize) write_pending();
    });
    if (!streaming) add_whole_row();
  };
  if (header.text.empty()) {
    copy_as_utf8(header.begin, header.end);
  } else {
    text += header.text;
  }
  end_line(text);
  for (const BadRow& row : bad) {
    text += csv_field(
        row.label() + (row.column() != 0 ? ", column " + std::to_string(row.column()) : "") + ": " + row.reason(),
        header.separator);
    text += header.separator;
    if (row.as_csv.empty()) {
      copy_as_utf8(row.begin, row.end);
    } else {
      text += row.as_csv;
    }
    end_line(text);
    if (text.size() >= kWriteSize) write_pending();
  }
  write_pending();
}

}  // namespace dg
