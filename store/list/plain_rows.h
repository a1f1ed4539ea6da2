#pragma once
// Rows of an export made at the speed of copying, for the common case: a
// run of records whose bytes are all printable ASCII (with the CR and LF
// between their lines) and hold nothing the format must escape. Every
// output form shows such text as it is, so the fields are copied straight
// from the read buffer.
#include <span>
#include <string>

#include "store/list/record_format.h"
#include "store/list/record_view.h"

namespace dg {

// Whether records (lying one after another in the list's read buffer, so
// that the bytes between their fields are the list's own) can be written by
// append_plain_rows in format: every byte from the first field's first to
// the last field's last is printable ASCII, CR or LF, and none is one that
// format escapes (CSV: comma and double quote; JSON: double quote and
// backslash), nor a double quote at all: only a quoted field can hold a CR
// or an LF, which every format writes otherwise.
bool plain_rows_fit(std::span<const RecordView> records, RecordFormat format);

// Appends the rows of records, which plain_rows_fit allowed, to out: the
// rows the record output's own writer gives them, byte for byte. The fields must lie in
// the list's read buffer, which has bytes to spare after the data.
void append_plain_rows(std::string& out, std::span<const RecordView> records, RecordFormat format);

}  // namespace dg
