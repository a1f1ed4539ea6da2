#include "store/list/list_end.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/field_lengths.h"
#include "platform/raised_error.h"
#include "store/list/field_reader.h"

namespace dg {

namespace {

using LineEndOwed = RecordBoundary::LineEndOwed;

// Where the list's lines put the end of its last whole record: the lines
// are counted three to a record, a line ending as the reading rules end
// one (after a CR every LF directly after it; after an LF one CR or LF,
// then every LF).
struct LineCount {
  std::uint64_t whole_end = 0;
  std::array<std::uint64_t, 2> line_ends{};  // the ends of the lines since whole_end
  unsigned lines_after = 0;
  bool pending = false;  // bytes after the last line end
  std::uint64_t data_end = 0;
  LineEndOwed owed = LineEndOwed::kNone;
  // The first record whose number line holds no number as Add stores one.
  // Its number is read from the file once the count is done: only the
  // odd line's place is kept here, so the count copies no bytes.
  std::optional<ListEnd::OddNumber> odd_number;
  std::uint64_t odd_line_offset = 0;
  std::uint64_t records = 0;
  std::uint64_t line_offset = 0;  // of the line being read
  std::size_t line_length = 0;    // its line end not counted
  char line_first = 0;
  char line_last = 0;

  // 10 characters, or a field in double quotes (a number Add quoted).
  bool line_holds_a_number() const {
    if (line_length == kPhoneNumberLength) return true;
    return line_length >= kPhoneNumberLength + 2 && line_first == '"' && line_last == '"';
  }
  void number_line_ends() {
    ++records;
    if (odd_number || line_holds_a_number()) return;
    odd_number = ListEnd::OddNumber{records, {}};
    odd_line_offset = line_offset;
    odd_number->number.resize(std::min<std::size_t>(line_length, ListEnd::kShownNumberBytes));
  }

  // The line end just met, or the bytes that still belong to it, end at at.
  void line_end_reaches(std::uint64_t at) {
    if (lines_after == 0) {
      whole_end = at;
    } else {
      line_ends[lines_after - 1] = at;
    }
  }
  void line_end_at(std::uint64_t at) {
    pending = false;
    if (lines_after == 0) number_line_ends();
    line_length = 0;
    if (lines_after == 2) {
      lines_after = 0;
      whole_end = at;
    } else {
      line_ends[lines_after++] = at;
    }
  }
  // Takes bytes at offset; false once the data has ended at a Ctrl-Z.
  bool take(const char* bytes, std::size_t size, std::uint64_t offset);
};

bool LineCount::take(const char* bytes, std::size_t size, std::uint64_t offset) {
  for (std::size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (owed != LineEndOwed::kNone) {
      if (c == '\n' || (c == '\r' && owed == LineEndOwed::kOneMoreThenLineFeeds)) {
        owed = LineEndOwed::kLineFeeds;
        line_end_reaches(offset + i + 1);
        continue;
      }
      owed = LineEndOwed::kNone;
    }
    if (c == kEndMark) {
      data_end = offset + i;
      return false;
    }
    if (c == '\r' || c == '\n') {
      line_end_at(offset + i + 1);
      owed = c == '\r' ? LineEndOwed::kLineFeeds : LineEndOwed::kOneMoreThenLineFeeds;
    } else {
      pending = true;
      if (line_length++ == 0) {
        line_offset = offset + i;
        line_first = c;
      }
      line_last = c;
    }
  }
  data_end = offset + size;
  return true;
}

LineCount count_lines(File& file, const RecordBoundary& start, std::uint64_t data_end) {
  LineCount count;
  count.whole_end = start.offset;
  count.data_end = start.offset;
  count.owed = start.line_end;
  std::vector<char> chunk(std::size_t{1} << 16);
  for (std::uint64_t at = start.offset; at < data_end;) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), data_end - at));
    const std::size_t got = file.read_at(at, chunk.data(), wanted);
    if (got == 0 || !count.take(chunk.data(), got, at)) break;
    at += got;
  }
  return count;
}

// The reader is the judge of where a record ends by the reading rules:
// the records are read as every scan reads them (the plain ones in bulk,
// uncopied), and the first that the data ends inside (error 62) is where
// they stop.
}  // namespace

ListEnd find_end_by_reading_rules(File& file, const RecordBoundary& start) {
  FieldReader reader;
  reader.start_locked_by_caller(file, start);
  std::array<RecordView, 1024> passed;
  std::string field;
  ListEnd end;
  for (;;) {
    end.boundary = reader.next_boundary();
    end.whole_end = end.boundary.offset;
    if (reader.at_end()) {
      end.data_end = reader.offset();
      break;
    }
    if (reader.take_buffered_records(passed.data(), passed.size()) != 0) continue;
    try {
      for (int i = 0; i < 3; ++i) reader.read_field(field);
    } catch (const RaisedError& error) {
      if (error.number() != error_number::kInputPastEnd) throw;
      end.data_end = reader.offset();  // the failed read used every byte
      break;
    }
  }
  end.end_mark = reader.end_mark_offset();
  return end;
}

// The data ends where the reading rules found it ends (the file's end, or
// its first Ctrl-Z): the lines are counted up to there.
ListEnd find_list_end(File& file, const RecordBoundary& start) {
  ListEnd end = find_end_by_reading_rules(file, start);
  const LineCount lines = count_lines(file, start, end.data_end);
  end.rules_agree = lines.whole_end == end.whole_end;
  end.odd_number = lines.odd_number;
  if (end.odd_number) {
    std::string& shown = end.odd_number->number;
    shown.resize(file.read_at(lines.odd_line_offset, shown.data(), shown.size()));
  }
  if (lines.whole_end > end.whole_end) {
    end.whole_end = lines.whole_end;
    end.boundary = RecordBoundary{lines.whole_end, LineEndOwed::kNone};
  }
  for (unsigned i = 0; i < lines.lines_after; ++i) {
    if (lines.line_ends[i] > end.whole_end) ++end.tail_lines;
  }
  if (lines.pending && end.torn()) ++end.tail_lines;
  return end;
}

}  // namespace dg
