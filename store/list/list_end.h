#pragma once
// Where the phone list's data ends, and whether it ends at a record
// boundary, found without changing the file.
//
// A writer killed in the middle of a record (a crash, the OOM killer, a
// power cut) leaves part of a record at the end: every record is written
// as three lines in one write, so what is left is short of its three
// lines (a last line without its line end, or fewer than three lines).
// The tail is judged by that line structure: the lines are counted from
// the first byte, three to a record, and only what follows the last third
// line end can be unfinished. The reading rules (FieldReader) may only
// keep more: what they read as whole records stays too, so neither an
// earlier record's quote or comma nor a list written one record a line by
// another program ever moves a line that ends in a line end. A record
// appended after an unfinished one would be shifted out of reach; the
// appender looks here first, under its exclusive lock.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "store/list/record_boundary.h"

namespace dg {

struct ListEnd {
  // Where the unfinished tail begins: the end of the last whole record
  // (the line ends after it included), or data_end.
  std::uint64_t whole_end = 0;
  // Where the data ends: the file's size, or the first Ctrl-Z.
  std::uint64_t data_end = 0;
  // The first Ctrl-Z in the file, if any (data_end is then this offset).
  std::optional<std::uint64_t> end_mark;
  // The tail's lines, a last one without its line end counted (0 to 3).
  unsigned tail_lines = 0;
  bool torn() const { return whole_end != data_end; }
  // The reading rules' state at whole_end, to go on from there next time.
  RecordBoundary boundary;
  // The first record whose number line, counted three lines to a record
  // as the tail is, is not kPhoneNumberLength characters (or a field in
  // double quotes), as every Add stores it: then the file may not be a
  // phone list at all (a CSV named as the list). An earlier record's comma
  // or quote never makes a list odd. record counts from the scan's start, 1
  // for the first; number is the line's first kShownNumberBytes bytes. find_list_end
  // alone sets it.
  static constexpr std::size_t kShownNumberBytes = 40;
  struct OddNumber {
    std::uint64_t record = 0;
    std::string number;
  };
  std::optional<OddNumber> odd_number;
  // Whether the line count and the reading rules end the last whole record
  // at the same place: only then is whole_end a boundary for both, from
  // which a later call may go on.
  bool rules_agree = true;
};

// Reads file (opened for reading or appending; read_at only, no lock
// taken: the caller holds one) from start, which must be a record boundary
// where both rules agree (the start of the file, or one an earlier call
// gave back with rules_agree), to its end. Raises the file's errors.
ListEnd find_list_end(File& file, const RecordBoundary& start = {});

// The same by the reading rules alone (tail_lines not counted): whether a
// tail, as it stands or completed, reads as whole records.
ListEnd find_end_by_reading_rules(File& file, const RecordBoundary& start = {});

}  // namespace dg
