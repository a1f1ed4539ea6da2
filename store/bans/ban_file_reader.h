#pragma once
// Reading the ban file a line at a time, however large it is: a block is
// read at a time and only the line being looked at is held, so that no ban
// file can make a reader large. A line longer than kLongestBanLine bytes
// (not counting its line end) is no line of a pattern file: it is refused
// by its number (BanLineTooLong) rather than read on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/raised_error.h"

namespace dg {

inline constexpr std::size_t kLongestBanLine = 4096;
inline constexpr int kStringTooLong = 15;

// A line of the ban file over kLongestBanLine bytes: error 15 (String Too
// Long) on the file, with the line's number.
class BanLineTooLong : public RaisedError {
 public:
  BanLineTooLong(std::string path, long line_number)
      : RaisedError(kStringTooLong, 0, std::move(path)), line_number_(line_number) {}
  long line_number() const { return line_number_; }

 private:
  long line_number_;
};

class BanLineReader {
 public:
  // Reads file from start (by read_at, so the file's own position does not
  // matter); path names it in a BanLineTooLong.
  BanLineReader(File& file, std::string path, std::uint64_t start = 0);

  // The next line: line without its line end (LF, or CR LF, the CR dropped
  // too), with_end with it; false at the end of the file. Both stay valid
  // until the next call. Raises BanLineTooLong, and the file's read errors.
  bool next(std::string_view& line, std::string_view& with_end);
  // The number (1 for the first) and the file offset of the line given last.
  long line_number() const { return line_number_; }
  std::uint64_t line_offset() const { return line_offset_; }
  // Whether the file's last line has a line end, and whether its first
  // line end is LF alone; each known once next() has answered false.
  bool ends_with_line_end() const { return ends_with_line_end_; }
  bool lf_alone() const { return lf_alone_; }

 private:
  bool refill();

  File& file_;
  std::string path_;
  std::uint64_t read_to_;     // file offset of the byte after buffer_
  std::string buffer_;        // bytes read and not yet given out, from consumed_
  std::size_t consumed_ = 0;  // bytes of buffer_ given out
  bool at_end_ = false;
  long line_number_ = 0;
  std::uint64_t line_offset_ = 0;
  bool ends_with_line_end_ = true;  // an empty file has no line lacking one
  bool lf_alone_ = false;
  bool line_end_seen_ = false;
};

}  // namespace dg
