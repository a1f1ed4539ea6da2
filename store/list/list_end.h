#pragma once
// Where the phone list's data ends, and whether it ends at a record
// boundary, found by reading the list with the reader itself (FieldReader:
// a field may end at a comma, a quoted field may hold line ends), without
// changing the file.
//
// A writer killed in the middle of a record (a crash, the OOM killer, a
// power cut) leaves part of a record at the end; every reader then stops
// there with error 62, and a record appended after it would be shifted out
// of reach. The appender looks here first, under its exclusive lock.
#include <cstdint>
#include <optional>

#include "platform/file_system.h"
#include "store/list/record_boundary.h"

namespace dg {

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
// (the start of the file, or one an earlier call gave back), to its end.
// Raises the file's errors.
ListEnd find_list_end(File& file, const RecordBoundary& start = {});

}  // namespace dg
