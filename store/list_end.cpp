#include "store/list_end.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "store/field_reader.h"
#include "store/field_scan.h"
#include "store/phone_record.h"

namespace dg {

namespace {

constexpr std::size_t kChunkSize = std::size_t{64} * 1024;
constexpr int kFieldsPerRecord = 3;

using LineEndOwed = RecordBoundary::LineEndOwed;

// The field reading rules as a machine fed the list's bytes in chunks; it
// keeps only where the last whole record ended.
class BoundaryScan {
 public:
  explicit BoundaryScan(const RecordBoundary& start) : whole_end_(start.offset), line_end_(start.line_end) {}

  void feed(const char* begin, const char* end, std::uint64_t offset_of_begin);
  // The data ends at data_end: whether the record in progress is whole.
  ListEnd finish(std::uint64_t data_end) const;

 private:
  enum class Phase : unsigned char { kRecordStart, kSpaces, kUnquoted, kQuoted, kAfterQuote };

  const char* feed_field(const char* p, const char* end);
  std::uint64_t offset(const char* p) const { return chunk_offset_ + static_cast<std::uint64_t>(p - chunk_); }
  void begin_line_end(char terminator) {
    line_end_ = terminator == '\r' ? LineEndOwed::kLineFeeds : LineEndOwed::kOneMoreThenLineFeeds;
  }
  void end_field(std::uint64_t offset);

  std::uint64_t whole_end_;
  LineEndOwed line_end_;
  Phase phase_ = Phase::kRecordStart;
  int fields_done_ = 0;
  std::size_t field_length_ = 0;
  const char* chunk_ = nullptr;  // the bytes being fed, and their offset in the file
  std::uint64_t chunk_offset_ = 0;
};

void BoundaryScan::end_field(std::uint64_t offset) {
  if (++fields_done_ < kFieldsPerRecord) {
    phase_ = Phase::kSpaces;
    return;
  }
  fields_done_ = 0;
  phase_ = Phase::kRecordStart;
  whole_end_ = offset;
}

void BoundaryScan::feed(const char* p, const char* end, std::uint64_t offset_of_begin) {
  chunk_ = p;
  chunk_offset_ = offset_of_begin;
  while (p != end) {
    if (line_end_ != LineEndOwed::kNone) {
      const char c = *p;
      if (c == '\n' || (c == '\r' && line_end_ == LineEndOwed::kOneMoreThenLineFeeds)) {
        line_end_ = LineEndOwed::kLineFeeds;
        ++p;
        // The line end still belongs to the record before.
        if (phase_ == Phase::kRecordStart) whole_end_ = offset(p);
        continue;
      }
      line_end_ = LineEndOwed::kNone;
    }
    p = feed_field(p, end);
  }
}

// Takes bytes of the field in progress from p (none when a full field
// ends there) and answers where it stopped.
const char* BoundaryScan::feed_field(const char* p, const char* end) {
  const std::size_t room = kMaxFieldLength - field_length_;
  switch (phase_) {
    case Phase::kRecordStart:
    case Phase::kSpaces:
      phase_ = Phase::kSpaces;
      if (*p == ' ') return p + 1;
      field_length_ = 0;
      if (*p == '"') {
        phase_ = Phase::kQuoted;
        return p + 1;
      }
      phase_ = Phase::kUnquoted;
      return p;
    case Phase::kUnquoted: {
      // A full field ends with the next byte left unread.
      if (room == 0) {
        end_field(offset(p));
        return p;
      }
      const char* limit = p + std::min<std::size_t>(room, static_cast<std::size_t>(end - p));
      const char* stop = find_unquoted_field_end(p, limit);
      field_length_ += static_cast<std::size_t>(stop - p);
      if (stop == limit) return stop;
      if (*stop != ',') begin_line_end(*stop);
      end_field(offset(stop + 1));
      return stop + 1;
    }
    case Phase::kQuoted: {
      if (room == 0) {
        end_field(offset(p));
        return p;
      }
      const std::size_t span = std::min<std::size_t>(room, static_cast<std::size_t>(end - p));
      const char* quote = static_cast<const char*>(std::memchr(p, '"', span));
      if (quote == nullptr) {
        field_length_ += span;
        return p + span;
      }
      field_length_ += static_cast<std::size_t>(quote - p);
      phase_ = Phase::kAfterQuote;
      return quote + 1;
    }
    case Phase::kAfterQuote:
      // Blanks and tabs, then one comma or line end, or any other byte
      // left for the next field.
      if (*p == ' ' || *p == '\t') return p + 1;
      if (*p == ',' || *p == '\r' || *p == '\n') {
        if (*p != ',') begin_line_end(*p);
        end_field(offset(p + 1));
        return p + 1;
      }
      end_field(offset(p));
      return p;
  }
  return end;
}

ListEnd BoundaryScan::finish(std::uint64_t data_end) const {
  ListEnd result;
  result.data_end = data_end;
  result.whole_end = whole_end_;
  result.boundary = RecordBoundary{whole_end_, line_end_};
  if (phase_ == Phase::kRecordStart) return result;
  // The field in progress ends without more data only when it is full or
  // its closing quote has been read; then the record is whole if it was
  // the last field.
  const bool field_ends =
      phase_ == Phase::kAfterQuote ||
      ((phase_ == Phase::kUnquoted || phase_ == Phase::kQuoted) && field_length_ == kMaxFieldLength);
  if (field_ends && fields_done_ + 1 == kFieldsPerRecord) {
    result.whole_end = data_end;
    result.boundary = RecordBoundary{data_end, LineEndOwed::kNone};
  }
  return result;
}

}  // namespace

ListEnd find_list_end(File& file, const RecordBoundary& start) {
  BoundaryScan scan(start);
  const std::uint64_t size = file.size();
  std::unique_ptr<char[]> chunk(new char[kChunkSize]);
  std::uint64_t at = start.offset;
  while (at < size) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkSize, size - at));
    const std::size_t count = file.read_at(at, chunk.get(), wanted);
    if (count == 0) break;  // the file shrank meanwhile: its end is here
    const char* end = chunk.get() + count;
    if (const void* mark = std::memchr(chunk.get(), kEndOfData, count)) {
      const auto before = static_cast<std::size_t>(static_cast<const char*>(mark) - chunk.get());
      scan.feed(chunk.get(), chunk.get() + before, at);
      ListEnd result = scan.finish(at + before);
      result.end_mark = at + before;
      return result;
    }
    scan.feed(chunk.get(), end, at);
    at += count;
  }
  return scan.finish(at);
}

}  // namespace dg
