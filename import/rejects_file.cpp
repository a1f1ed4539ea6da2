#include "import/rejects_file.h"

#include <algorithm>
#include <string>

namespace dg {

namespace {

constexpr std::size_t kWriteSize = std::size_t{64} * 1024;

// The source's bytes, read once in order, copied a span at a time into
// text, which goes to file whenever it holds kWriteSize bytes: a row of
// any length costs no more memory than that.
class SpanCopier {
 public:
  SpanCopier(ByteSource& source, std::string& text, File& file) : source_(source), out_(text), file_(file) {}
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
        if (out_.size() >= kWriteSize) {
          file_.write(out_.data(), out_.size());
          out_.clear();
        }
      }
      position_ += take;
      at_ += take;
    }
  }

 private:
  ByteSource& source_;
  std::string& out_;
  File& file_;
  std::vector<char> buffer_ = std::vector<char>(kWriteSize);
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t at_ = 0;
};

void end_line(std::string& text) {
  if (text.empty() || (text.back() != '\n' && text.back() != '\r')) text += "\r\n";
}

}  // namespace

std::string csv_field(std::string_view text) {
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

void write_rejects(File& out, ByteSource& source_again, const ImportRowSource::RejectsHeader& header,
                   const std::vector<BadRow>& bad) {
  std::string text = "problem,";
  SpanCopier copier(source_again, text, out);
  if (header.text.empty()) {
    copier.copy(header.begin, header.end);
  } else {
    text += header.text;
  }
  end_line(text);
  for (const BadRow& row : bad) {
    text += csv_field(row.label() + (row.column() != 0 ? ", column " + std::to_string(row.column()) : "") + ": " +
                      row.reason());
    text += ',';
    if (row.as_csv.empty()) {
      copier.copy(row.begin, row.end);
    } else {
      text += row.as_csv;
    }
    end_line(text);
    if (text.size() >= kWriteSize) {
      out.write(text.data(), text.size());
      text.clear();
    }
  }
  out.write(text.data(), text.size());
}

}  // namespace dg
