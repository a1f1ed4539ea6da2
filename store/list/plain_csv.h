#pragma once
// CSV rows made straight from the list's bytes, in one pass, for the
// common case: records of three lines, each ended by exactly CR LF, whose
// text is printable ASCII without a comma or a double quote, that neither
// begins nor ends with a blank, in lines of under 128 bytes. Such a record
// is its row with the first two CR LFs turned into commas, the bytes
// RecordOutput::write gives it (no field needs quotes).
//
// The bytes are classified 64 at a time by the bulk scanner's classifier
// (plain_scan.h), on the same step test.
#include <cstddef>
#include <string_view>

#include "store/list/plain_scan.h"

namespace dg {

// Room rows needs for the records of bytes: a row is never longer than
// its record (CR LF CR LF CR LF become , , CR LF), and the copying may
// write a little past the end.
inline std::size_t plain_csv_room(std::string_view bytes) { return bytes.size() + 128; }

// Writes the rows of the whole plain records at the start of bytes (the
// list's read buffer from a record's first byte, with kPlainScanPadding
// readable bytes after it) to rows, which has plain_csv_room(bytes) bytes,
// stopping before the first record that is not plain or not wholly in
// bytes. Answers the rows' length too. Never fails.
PlainCsvStop write_plain_csv_rows(char* rows, std::string_view bytes, std::size_t& length);

}  // namespace dg
