#include "store/list/field_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/raised_error.h"
#include "store/list/field_scan.h"
#include "store/list/plain_scan.h"

namespace dg {

namespace {

// Copies up to 16 bytes with a few overlapping word moves instead of a
// call; fields are mostly short.
inline void copy_bytes(char* to, const char* from, std::size_t count) {
  if (count >= 16) {
    std::memcpy(to, from, count);
  } else if (count >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + count - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + count - 8, &tail, 8);
  } else if (count >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + count - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + count - 4, &tail, 4);
  } else {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
  }
}

// Replaces text's content, reusing its capacity. Copying a text no longer
// than the one it replaces stays out of the string's own (out-of-line)
// assignment, which costs more than the copy itself for fields this short.
void set_text(std::string& text, FieldReader::Span span) {
  const auto length = static_cast<std::size_t>(span.end - span.begin);
  if (length <= text.size()) {
    copy_bytes(text.data(), span.begin, length);
    text.erase(length);
  } else {
    text.assign(span.begin, length);
  }
}

}  // namespace

FieldReader::FieldReader() : next_(buffer_.start_point()), end_(buffer_.start_point()) {}

void FieldReader::copy_field(std::string& text, std::string_view field) {
  set_text(text, Span{field.data(), field.data() + field.size()});
}

void FieldReader::start(File& file) {
  buffer_.start(file, 0, ReadBuffer::Refills::kFromPosition);
  begin_fields({});
}

void FieldReader::start_locked_by_caller(File& file, const RecordBoundary& from) {
  buffer_.start(file, from.offset, ReadBuffer::Refills::kLockedByCaller);
  begin_fields(from);
}

void FieldReader::resume_at(const RecordBoundary& from) {
  buffer_.move_to(from.offset);
  begin_fields(from);
}

void FieldReader::begin_fields(const RecordBoundary& from) {
  next_ = end_ = buffer_.start_point();
  phase_ = Phase::kLeadingSpaces;
  line_end_ = from.line_end;
  resuming_ = false;
  partial_.clear();
}

// Called only when every buffered byte has been used.
bool FieldReader::refill() {
  const ReadBuffer::Bytes bytes = buffer_.refill();
  next_ = bytes.begin;
  end_ = bytes.end;
  return next_ != end_;
}

bool FieldReader::at_end_after_line_end() {
  finish_line_end();
  return !has_data();
}

// A CR is followed by any number of LFs; an LF by one CR or LF and then
// any number of LFs. The skipping is done when the next read needs the
// data, so a refill failing here fails that read, and a retry redoes it.
void FieldReader::begin_line_end(char terminator) {
  line_end_ = terminator == kCarriageReturn ? LineEnd::kLineFeeds : LineEnd::kOneMoreThenLineFeeds;
}

// Skips what remains of a line end in [next, end) and answers where it
// stopped; state becomes kNone once a byte that is not part of it is seen.
inline const char* FieldReader::skip_line_end(const char* next, const char* end, LineEnd& state) {
  while (state != LineEnd::kNone && next != end) {
    const char c = *next;
    if (c == kLineFeed || (c == kCarriageReturn && state == LineEnd::kOneMoreThenLineFeeds)) {
      ++next;
      state = LineEnd::kLineFeeds;
    } else {
      state = LineEnd::kNone;
    }
  }
  return next;
}

void FieldReader::finish_line_end() {
  while (line_end_ != LineEnd::kNone) {
    if (!has_data()) {
      line_end_ = LineEnd::kNone;
      return;
    }
    next_ = skip_line_end(next_, end_, line_end_);
  }
}

// A byte skipped as part of the line end leaves LFs still owed; a line end
// met at the next record's first byte owed what it owed before.
RecordBoundary FieldReader::next_boundary() {
  LineEnd owed = line_end_;
  while (line_end_ != LineEnd::kNone) {
    if (!has_data()) {
      line_end_ = LineEnd::kNone;
      break;
    }
    const char* from = next_;
    next_ = skip_line_end(next_, end_, line_end_);
    if (next_ != from) owed = LineEnd::kLineFeeds;
  }
  return RecordBoundary{offset(), owed};
}

// The common case, an unquoted field with its line end inside the buffer,
// found without the general machinery (a scan of the list is mostly this).
// Moves next and line_end past it and answers true; answers false, with
// next and line_end left half-way, when the field needs anything more (a
// refill, quotes, the length limit): callers pass copies.
[[gnu::always_inline]] inline bool FieldReader::scan_field_within_buffer(const char*& next, LineEnd& line_end,
                                                                         Span& field) const {
  const char* at = next;
  if (line_end != LineEnd::kNone) {
    at = skip_line_end(at, end_, line_end);
    if (line_end != LineEnd::kNone) return false;
  }
  if (at == end_) return false;
  if (!may_begin_plain_line(*at)) {
    while (at != end_ && *at == kSkippedBlank) ++at;
    if (at == end_ || *at == kQuote) return false;
  }
  const char* limit = static_cast<std::size_t>(end_ - at) > kMaxFieldLength ? at + kMaxFieldLength : end_;
  const char* stop = find_unquoted_field_end(at, limit);
  if (stop == limit) return false;
  field = Span{at, stop};
  const char terminator = *stop++;
  if (terminator == kCarriageReturn) {
    while (stop != end_ && *stop == kLineFeed) ++stop;
    line_end = stop == end_ ? LineEnd::kLineFeeds : LineEnd::kNone;
  } else if (terminator == kLineFeed) {
    line_end = LineEnd::kOneMoreThenLineFeeds;
    stop = skip_line_end(stop, end_, line_end);
  }
  next = stop;
  return true;
}

// The commonest line of all, plain text (beginning with neither a blank
// nor a quote) ended by exactly CR LF, taken where it starts far enough
// from the end of the buffer that no bound needs checking on the way.
[[gnu::always_inline]] inline bool FieldReader::scan_plain_line(const char*& next, Span& field) const {
  const char* at = next;
  if (end_ - at < kPlainLineWindow || !may_begin_plain_line(*at)) return false;
  const char* stop = find_unquoted_field_end_in_256(at);
  if (stop - at >= static_cast<std::ptrdiff_t>(kMaxFieldLength)) return false;
  if (stop[0] != kCarriageReturn || stop[1] != kLineFeed || stop[2] == kLineFeed) return false;
  field = Span{at, stop};
  next = stop + 2;
  return true;
}

// Finds the three fields of the next record when they lie wholly in the
// buffer, and moves past them; otherwise moves nothing and answers false.
bool FieldReader::take_record_within_buffer(Span (&spans)[3]) {
  if (resuming_) return false;
  const char* next = next_;
  LineEnd line_end = line_end_;
  for (Span& span : spans) {
    if (line_end == LineEnd::kNone && scan_plain_line(next, span)) continue;
    if (!scan_field_within_buffer(next, line_end, span)) return false;
  }
  next_ = next;
  line_end_ = line_end;
  return true;
}

bool FieldReader::read_record_within_buffer(std::string& first, std::string& second, std::string& third) {
  Span spans[3];
  if (!take_record_within_buffer(spans)) return false;
  set_text(first, spans[0]);
  set_text(second, spans[1]);
  set_text(third, spans[2]);
  return true;
}

// Skips what remains of a line end when it lies in the buffer; false when
// the buffer ends first (the rest is for a read that may refill).
bool FieldReader::finish_line_end_within_buffer() {
  if (line_end_ == LineEnd::kNone) return true;
  next_ = skip_line_end(next_, end_, line_end_);
  return line_end_ == LineEnd::kNone;
}

// The walk both bulk reads make, between records: plain stretches go to
// plain (the bulk scanner), which answers where it stopped; any other
// record that lies wholly in the buffer is cut out by the rules and handed
// to record, until the walk is past the bytes the scanner found irregular.
// Either sets done to end the walk.
template <class Plain, class Record>
void FieldReader::walk_buffered(const bool& done, Plain&& plain, Record&& record) {
  if (resuming_) return;
  const char* irregular_until = next_;
  while (!done) {
    if (!finish_line_end_within_buffer()) return;
    if (next_ >= irregular_until && next_ != end_) {
      const PlainStretch stretch = plain(next_, end_);
      irregular_until = stretch.irregular_until;
      if (stretch.at != next_) {
        move_past_plain_records(stretch.at);
        continue;
      }
    }
    Span spans[3];
    if (!take_record_within_buffer(spans)) return;
    record(RecordView{spans[0].text(), spans[1].text(), spans[2].text()});
  }
}

FieldReader::BufferedScan FieldReader::scan_buffered(const RecordFilter& filter, RecordView& found) {
  BufferedScan scan{0, false};
  const LinePrefilter prefilter = filter.prefilter();
  walk_buffered(
      scan.found,
      [&](const char* begin, const char* end) {
        const PlainScanStop stop = scan_plain_records(begin, end, prefilter);
        scan.passed_over += stop.passed_over;
        return PlainStretch{stop.at, stop.irregular_until};
      },
      [&](const RecordView& record) {
        if (filter.accepts(record.number, record.real_name, record.handle)) {
          found = record;
          scan.found = true;
        } else {
          ++scan.passed_over;
        }
      });
  return scan;
}

std::size_t FieldReader::take_buffered_records(RecordView* records, std::size_t capacity) {
  std::size_t count = 0;
  bool full = capacity == 0;
  walk_buffered(
      full,
      [&](const char* begin, const char* end) {
        const PlainTakeStop stop = take_plain_records(begin, end, records + count, capacity - count);
        count += stop.taken;
        full = count == capacity;
        return PlainStretch{stop.at, stop.irregular_until};
      },
      [&](const RecordView& record) {
        records[count++] = record;
        full = count == capacity;
      });
  return count;
}

std::string_view FieldReader::buffered_bytes() {
  if (resuming_ || !finish_line_end_within_buffer()) return {};
  return {next_, static_cast<std::size_t>(end_ - next_)};
}

// The last record passed over ended in CR LF; further LFs would still
// belong to its line end.
void FieldReader::move_past_plain_records(const char* at) {
  next_ = at;
  line_end_ = LineEnd::kLineFeeds;
}

void FieldReader::read_field(std::string& field) {
  const char* next = next_;
  LineEnd line_end = line_end_;
  Span span;
  if (!resuming_ && scan_field_within_buffer(next, line_end, span)) {
    set_text(field, span);
    next_ = next;
    line_end_ = line_end;
    return;
  }
  if (resuming_) {
    field = partial_;
    resuming_ = false;
  } else {
    field.clear();
    phase_ = Phase::kLeadingSpaces;
  }
  try {
    continue_field(field);
  } catch (...) {
    partial_ = field;
    resuming_ = true;
    throw;
  }
}

void FieldReader::continue_field(std::string& field) {
  if (phase_ == Phase::kLeadingSpaces) {
    finish_line_end();
    skip_leading_spaces();
  }
  if (phase_ == Phase::kUnquoted) {
    read_unquoted(field);
    return;
  }
  if (phase_ == Phase::kQuoted && !read_quoted(field)) return;
  skip_after_quote();
}

void FieldReader::skip_leading_spaces() {
  for (;;) {
    if (!has_data()) throw RaisedError(error_number::kInputPastEnd);
    while (next_ != end_ && *next_ == kSkippedBlank) ++next_;
    if (next_ != end_) break;
  }
  if (*next_ == kQuote) {
    ++next_;
    phase_ = Phase::kQuoted;
  } else {
    phase_ = Phase::kUnquoted;
  }
}

// Up to a comma, CR or LF, which is consumed; or until the field is full,
// when the next byte stays unread.
void FieldReader::read_unquoted(std::string& field) {
  for (;;) {
    const std::size_t room = kMaxFieldLength - field.size();
    if (room == 0) return;
    if (!has_data()) throw RaisedError(error_number::kInputPastEnd);
    const char* limit = next_ + std::min<std::size_t>(room, end_ - next_);
    const char* stop = find_unquoted_field_end(next_, limit);
    // Pointer and count: the iterator-pair append goes through replace(),
    // a tenth of the cost of a scan.
    field.append(next_, static_cast<std::size_t>(stop - next_));
    next_ = stop;
    if (stop != limit) break;
  }
  const char terminator = *next_++;
  if (terminator != kFieldSeparator) begin_line_end(terminator);
}

// Up to the closing quote (true), or until the field is full (false).
bool FieldReader::read_quoted(std::string& field) {
  for (;;) {
    const std::size_t room = kMaxFieldLength - field.size();
    if (room == 0) return false;
    if (!has_data()) throw RaisedError(error_number::kInputPastEnd);
    const std::size_t span = std::min<std::size_t>(room, end_ - next_);
    const char* quote = static_cast<const char*>(std::memchr(next_, kQuote, span));
    const char* stop = quote != nullptr ? quote : next_ + span;
    field.append(next_, static_cast<std::size_t>(stop - next_));
    next_ = stop;
    if (quote != nullptr) break;
  }
  ++next_;
  phase_ = Phase::kAfterQuote;
  return true;
}

// Blanks and tabs, then one comma or one line end; the data may end here.
void FieldReader::skip_after_quote() {
  for (;;) {
    if (!has_data()) return;
    while (next_ != end_ && skipped_after_quote(*next_)) ++next_;
    if (next_ != end_) break;
  }
  const char c = *next_;
  if (c == kFieldSeparator) {
    ++next_;
  } else if (c == kCarriageReturn || c == kLineFeed) {
    ++next_;
    begin_line_end(c);
  }
}

}  // namespace dg
