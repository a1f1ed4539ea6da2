#include "import/rejects_file.h"

#include <algorithm>
#include <string>

namespace dg {

namespace {

// The source's bytes, read once in order, copied a span at a time.
class SpanCopier {
 public:
  SpanCopier(ByteSource& source, std::string& out) : source_(source), out_(out) {}
  // Appends the bytes [begin, end); spans come in order.
  void copy(std::uint64_t begin, std::uint64_t end) {
    while (at_ < end) {
      if (position_ == filled_) {
        filled_ = source_.read(buffer_.data(), buffer_.size());
        position_ = 0;
        if (filled_ == 0) return;  // the source is shorter now: what there is
      }
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(filled_ - position_, end - at_));
      if (at_ + take > begin) {
        const std::uint64_t skip = begin > at_ ? begin - at_ : 0;
        out_.append(buffer_.data() + position_ + skip, take - skip);
      }
      position_ += take;
      at_ += take;
    }
  }

 private:
  ByteSource& source_;
  std::string& out_;
  std::vector<char> buffer_ = std::vector<char>(std::size_t{64} * 1024);
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t at_ = 0;
};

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
  std::string span;
  SpanCopier copier(source_again, span);
  const auto copy_as_utf8 = [&](std::uint64_t begin, std::uint64_t end) {
    span.clear();
    copier.copy(begin, end);
    text += bytes_as_utf8(span, encoding);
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
    if (text.size() >= std::size_t{64} * 1024) {
      out.write(text.data(), text.size());
      text.clear();
    }
  }
  out.write(text.data(), text.size());
}

}  // namespace dg
