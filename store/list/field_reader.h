#pragma once
// Cuts the fields of the phone list out of its bytes by the field reading
// rules (the reference every fast path is held to), over a ReadBuffer
// (store/list/read_buffer.h: the buffer, its locked refills and the end
// mark), with the bulk walks that pass over whole records where they lie
// in the buffer.
//
// A field read that fails (error 62 when the data ends inside the field, or
// the file's own error on a refill) can simply be called again: it goes on
// where the failure stopped it, so the field comes out whole once the cause
// has gone away.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/field_lengths.h"
#include "platform/file_system.h"
#include "store/list/list_format.h"
#include "store/list/read_buffer.h"
#include "store/list/record_boundary.h"
#include "store/list/record_filter.h"
#include "store/list/record_view.h"

namespace dg {

class FieldReader {
 public:
  static constexpr std::size_t kBufferSize = ReadBuffer::kSize;
  struct Span {
    const char* begin;
    const char* end;
    std::string_view text() const { return {begin, static_cast<std::size_t>(end - begin)}; }
  };

  FieldReader();
  // Starts reading file from its current position (its first byte), each
  // refill under a shared lock of its own.
  void start(File& file);
  // Starts reading file at from, a record boundary, by read_at and without
  // locks: the caller holds one for the whole pass.
  void start_locked_by_caller(File& file, const RecordBoundary& from);
  // Between records: goes on at from, a record boundary at or after the
  // next unread byte (where a pass made elsewhere left off), refilling by
  // read_at from there, each refill under a shared lock of its own unless
  // the caller holds one.
  void resume_at(const RecordBoundary& from);
  // False while a failed field read waits to be taken up again.
  bool between_records() const { return !resuming_; }

  // True when no unread data remains: the next byte is past the end of the
  // file or is Ctrl-Z. Raises the file's error when a refill fails.
  bool at_end() {
    // Mostly a byte is waiting and no line end is half skipped.
    if (line_end_ == LineEnd::kNone && next_ != end_) return false;
    return at_end_after_line_end();
  }
  // Reads the next field into field (replacing its content, reusing its
  // capacity). Raises 62 when the data ends before the field has ended.
  void read_field(std::string& field);
  // Reads three fields at once when they lie wholly in the buffer, where
  // nothing can fail; otherwise reads nothing and answers false.
  bool read_record_within_buffer(std::string& first, std::string& second, std::string& third);

  // The bulk scan, called between records only. Passes over the records
  // lying wholly in the buffer that filter refuses, without copying them,
  // and stops at the first it accepts (found, its fields in record) or
  // where the next record does not lie wholly in the buffer. Reads nothing
  // from the file, so it never fails.
  struct BufferedScan {
    std::size_t passed_over;
    bool found;
  };
  BufferedScan scan_buffered(const RecordFilter& filter, RecordView& found);
  // Between records only: the records lying wholly in the buffer, at most
  // capacity of them, as views into the buffer (good until the next read),
  // moving past them. Never fails.
  std::size_t take_buffered_records(RecordView* records, std::size_t capacity);
  // Between records only: the buffered bytes from the next record's first
  // to the end of the data, followed by kPlainScanPadding readable bytes
  // (empty while a line end still reaches past the buffer). A caller that
  // handles whole records of them itself moves past them with
  // move_past_buffered_records. Never fails.
  std::string_view buffered_bytes();
  // at: where a record that ended in CR LF ended, within buffered_bytes().
  void move_past_buffered_records(const char* at) { move_past_plain_records(at); }
  // Replaces text's content with field's, reusing its capacity.
  static void copy_field(std::string& text, std::string_view field);
  // Where in the file the next unread byte lies, counted from where start()
  // began. Straight after at_end() it is where the next record begins (or
  // the data ends), so two such offsets bound a record's bytes exactly.
  std::uint64_t offset() const { return buffer_.offset_of(next_); }
  // Between records: skips what remains of a line end, then answers where
  // the next record begins (or the data ends, when at_end() is then true)
  // and what the rules owed the line end before that byte. Raises the
  // file's error when a refill fails.
  RecordBoundary next_boundary();
  // Where the pass met its first Ctrl-Z, the end of the data, if it has.
  std::optional<std::uint64_t> end_mark_offset() const { return buffer_.end_mark_offset(); }

 private:
  enum class Phase : unsigned char { kLeadingSpaces, kQuoted, kUnquoted, kAfterQuote };
  // What is still to be skipped of a line end already begun.
  using LineEnd = RecordBoundary::LineEndOwed;

  void begin_fields(const RecordBoundary& from);
  bool has_data() { return next_ != end_ || refill(); }
  // Where a stretch of plain records walked by the bulk scanner stopped.
  struct PlainStretch {
    const char* at;
    const char* irregular_until;
  };
  template <class Plain, class Record>
  void walk_buffered(const bool& done, Plain&& plain, Record&& record);
  bool take_record_within_buffer(Span (&spans)[3]);
  bool finish_line_end_within_buffer();
  void move_past_plain_records(const char* at);
  bool at_end_after_line_end();
  bool refill();
  static const char* skip_line_end(const char* next, const char* end, LineEnd& state);
  void finish_line_end();
  bool scan_field_within_buffer(const char*& next, LineEnd& line_end, Span& field) const;
  // 256 bytes of scan, 16 more read by it, and the line end after.
  static constexpr std::ptrdiff_t kPlainLineWindow = 256 + 16;
  bool scan_plain_line(const char*& next, Span& field) const;
  void begin_line_end(char terminator);
  void continue_field(std::string& field);
  void skip_leading_spaces();
  void read_unquoted(std::string& field);
  bool read_quoted(std::string& field);
  void skip_after_quote();

  ReadBuffer buffer_;
  const char* next_ = nullptr;  // the unread bytes of the buffer's last refill
  const char* end_ = nullptr;
  Phase phase_ = Phase::kLeadingSpaces;
  LineEnd line_end_ = LineEnd::kNone;
  bool resuming_ = false;  // a failed field read waits to be taken up again
  std::string partial_;    // what that field held when it failed
};

}  // namespace dg
