#pragma once
// The rejects file: the rows an import refused, as they stood, so that a
// sysop can mend them and import the file again. A CSV file in UTF-8,
// whatever the source's encoding, with the source's separator, whose first
// column, "problem", says what is wrong with each row (import passes over a
// column it does not look for), then the source's own header and rows as
// they stood (a rejects file's own "problem" column left out, so that
// rejecting its rows again keeps one); a row from a source that is not CSV
// as CSV fields.
#include <vector>

#include "import/import_row_source.h"
#include "interchange/byte_source.h"
#include "platform/file_system.h"

namespace dg {

// Writes the file to out, reading the source again from its first byte
// for the rows' bytes, which are in encoding. Raises RaisedError when
// reading or writing fails.
void write_rejects(File& out, ByteSource& source_again, TextEncoding encoding,
                   const ImportRowSource::RejectsHeader& header, const std::vector<BadRow>& bad);

// text as one CSV field: in double quotes when it holds a comma (or the
// separator), a double quote, a line end or a blank at either end.
std::string csv_field(std::string_view text, char separator = ',');

}  // namespace dg
