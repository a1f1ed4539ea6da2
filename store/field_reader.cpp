#include "store/field_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/raised_error.h"
#include "store/field_scan.h"

namespace dg {

namespace {
constexpr char kEndOfData = 0x1A;  // Ctrl-Z

// Releases the shared lock of a refill even when the read fails.
class SharedLock {
 public:
  explicit SharedLock(File& file) : file_(file) { file_.lock(LockMode::kShared); }
  ~SharedLock() {
    try {
      file_.unlock();
    } catch (...) {
      // Closing the file releases the lock in any case.
    }
  }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

 private:
  File& file_;
};
}  // namespace

FieldReader::FieldReader() : buffer_(new char[kBufferSize]) {}

void FieldReader::start(File& file) {
  file_ = &file;
  next_ = end_ = buffer_.get();
  data_ended_ = false;
  phase_ = Phase::kLeadingSpaces;
  line_end_ = LineEnd::kNone;
  resuming_ = false;
  partial_.clear();
}

// Called only when every buffered byte has been used. A Ctrl-Z in the new
// bytes becomes the end of the buffer; once the end of the data has been
// met (a Ctrl-Z or the end of the file), no further read is made.
bool FieldReader::refill() {
  if (data_ended_) return false;
  std::size_t count = 0;
  {
    SharedLock lock(*file_);
    count = file_->read(buffer_.get(), kBufferSize);
  }
  next_ = buffer_.get();
  end_ = next_ + count;
  if (count == 0) data_ended_ = true;
  if (const void* stop = std::memchr(next_, kEndOfData, count)) {
    end_ = static_cast<const char*>(stop);
    data_ended_ = true;
  }
  return next_ != end_;
}

bool FieldReader::at_end() {
  finish_line_end();
  return !has_data();
}

// A CR is followed by any number of LFs; an LF by one CR or LF and then
// any number of LFs. The skipping is done when the next read needs the
// data, so a refill failing here fails that read, and a retry redoes it.
void FieldReader::begin_line_end(char terminator) {
  line_end_ = terminator == '\r' ? LineEnd::kLineFeeds : LineEnd::kOneMoreThenLineFeeds;
}

void FieldReader::finish_line_end() {
  while (line_end_ != LineEnd::kNone) {
    if (!has_data()) {
      line_end_ = LineEnd::kNone;
      return;
    }
    const char c = *next_;
    if (c == '\n' || (c == '\r' && line_end_ == LineEnd::kOneMoreThenLineFeeds)) {
      ++next_;
      line_end_ = LineEnd::kLineFeeds;
    } else {
      line_end_ = LineEnd::kNone;
    }
  }
}

void FieldReader::read_field(std::string& field) {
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
    while (next_ != end_ && *next_ == ' ') ++next_;
    if (next_ != end_) break;
  }
  if (*next_ == '"') {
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
    field.append(next_, stop);
    next_ = stop;
    if (stop != limit) break;
  }
  const char terminator = *next_++;
  if (terminator != ',') begin_line_end(terminator);
}

// Up to the closing quote (true), or until the field is full (false).
bool FieldReader::read_quoted(std::string& field) {
  for (;;) {
    const std::size_t room = kMaxFieldLength - field.size();
    if (room == 0) return false;
    if (!has_data()) throw RaisedError(error_number::kInputPastEnd);
    const std::size_t span = std::min<std::size_t>(room, end_ - next_);
    const char* quote = static_cast<const char*>(std::memchr(next_, '"', span));
    const char* stop = quote != nullptr ? quote : next_ + span;
    field.append(next_, stop);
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
    while (next_ != end_ && (*next_ == ' ' || *next_ == '\t')) ++next_;
    if (next_ != end_) break;
  }
  const char c = *next_;
  if (c == ',') {
    ++next_;
  } else if (c == '\r' || c == '\n') {
    ++next_;
    begin_line_end(c);
  }
}

}  // namespace dg
