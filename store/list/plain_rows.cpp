#include "store/list/plain_rows.h"

#include <cstring>
#include <string_view>

#include "store/list/plain_scan.h"

namespace dg {

namespace {

// As the record output writes its rows.
template <RecordFormat kFormat>
struct RowShape;
template <>
struct RowShape<RecordFormat::kCsv> {
  static constexpr std::string_view kBefore[3] = {"", ",", ","};
  static constexpr std::string_view kLineEnd = "\r\n";
};
template <>
struct RowShape<RecordFormat::kTsv> {
  static constexpr std::string_view kBefore[3] = {"", "\t", "\t"};
  static constexpr std::string_view kLineEnd = "\n";
};
template <>
struct RowShape<RecordFormat::kJson> {
  static constexpr std::string_view kBefore[3] = {"{\"number\":\"", "\",\"real_name\":\"", "\",\"handle\":\""};
  static constexpr std::string_view kLineEnd = "\"}\n";
};

// A CSV field that begins or ends with a blank is quoted; it holds no
// double quote here, so nothing inside is doubled.
template <RecordFormat kFormat>
bool needs_quotes(std::string_view field) {
  return kFormat == RecordFormat::kCsv && !field.empty() && (field.front() == ' ' || field.back() == ' ');
}

template <std::size_t kLength>
char* put(char* to, std::string_view text) {
  std::memcpy(to, text.data(), kLength);
  return to + kLength;
}

// A field from the read buffer, copied sixteen bytes at a time without a
// call: the buffer has kPlainScanPadding bytes after the data, and out has
// room for the overshoot. Most fields take one turn.
char* put_field(char* to, std::string_view field) {
  const char* from = field.data();
  std::size_t done = 0;
  do {
    std::memcpy(to + done, from + done, 16);
    done += 16;
  } while (done < field.size());
  return to + field.size();
}

template <RecordFormat kFormat>
void append_rows(std::string& out, std::span<const RecordView> records) {
  using Shape = RowShape<kFormat>;
  constexpr std::size_t kFixed =
      Shape::kBefore[0].size() + Shape::kBefore[1].size() + Shape::kBefore[2].size() + Shape::kLineEnd.size();
  std::size_t room = 16;  // the last field's overshoot
  for (const RecordView& record : records) {
    room += record.number.size() + record.real_name.size() + record.handle.size() + kFixed + 6;
  }
  const std::size_t start = out.size();
  out.resize(start + room);
  char* to = out.data() + start;
  auto field = [&to]<std::size_t kIndex>(std::string_view text) {
    to = put<Shape::kBefore[kIndex].size()>(to, Shape::kBefore[kIndex]);
    if (needs_quotes<kFormat>(text)) {
      *to++ = '"';
      to = put_field(to, text);
      *to++ = '"';
    } else {
      to = put_field(to, text);
    }
  };
  for (const RecordView& record : records) {
    field.template operator()<0>(record.number);
    field.template operator()<1>(record.real_name);
    field.template operator()<2>(record.handle);
    to = put<Shape::kLineEnd.size()>(to, Shape::kLineEnd);
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace

bool plain_rows_fit(std::span<const RecordView> records, RecordFormat format) {
  if (records.empty()) return true;
  const char* begin = records.front().number.data();
  const char* end = records.back().handle.data() + records.back().handle.size();
  if (end < begin) return false;
  switch (format) {
    case RecordFormat::kCsv: return plain_text_fits(begin, end, ',', '"');
    case RecordFormat::kTsv: return plain_text_fits(begin, end, '"', '"');
    case RecordFormat::kJson: return plain_text_fits(begin, end, '"', '\\');
  }
  return false;
}

void append_plain_rows(std::string& out, std::span<const RecordView> records, RecordFormat format) {
  switch (format) {
    case RecordFormat::kCsv: append_rows<RecordFormat::kCsv>(out, records); break;
    case RecordFormat::kTsv: append_rows<RecordFormat::kTsv>(out, records); break;
    case RecordFormat::kJson: append_rows<RecordFormat::kJson>(out, records); break;
  }
}

}  // namespace dg
