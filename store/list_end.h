#pragma once
// Where the phone list's data ends, and whether it ends at a record
// boundary, found by the field reading rules (the reader's own rules: a
// field may end at a comma, a quoted field may hold line ends), without
// changing the file.
//
// A writer killed in the middle of a record (a crash, the OOM killer, a
// power cut) leaves part of a record at the end; every reader then stops
// there with error 62, and a record appended after it would be shifted out
// of reach. The appender looks here first, under its exclusive lock.
#include <cstdint>
#include <optional>

#include "platform/file_system.h"

namespace dg {

// A point of the list where a record ends and the next one may begin,
// with what the reading rules still owe the line end there (the line feeds
// after a CR are skipped by the next read).
struct RecordBoundary {
  enum class LineEndOwed : unsigned char {
    kNone,
    kLineFeeds,             // the line ended with CR: LFs after it belong to it
    kOneMoreThenLineFeeds,  // it ended with LF: one CR or LF, then LFs
  };
  std::uint64_t offset = 0;
  LineEndOwed line_end = LineEndOwed::kNone;
};

struct ListEnd {
  // The end of the last whole record (the line ends after it included).
  std::uint64_t whole_end = 0;
  // Where the data ends: the file's size, or the first Ctrl-Z.
  std::uint64_t data_end = 0;
  // The first Ctrl-Z in the file, if any (data_end is then this offset).
  std::optional<std::uint64_t> end_mark;
  bool torn() const { return whole_end != data_end; }
  // The state of the rules at whole_end, to go on from there next time.
  RecordBoundary boundary;
};

// Reads file (opened for reading or appending; read_at only, no lock
// taken: the caller holds one) from start, which must be a record boundary
// (the start of the file, or one an earlier call gave back), to its size.
// Raises the file's errors.
ListEnd find_list_end(File& file, const RecordBoundary& start = {});

}  // namespace dg
