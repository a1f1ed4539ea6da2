#pragma once
// Whether data follows a pass's first Ctrl-Z (FieldReader::end_mark_offset),
// so that a reader can say so (a record appended after it by another
// program is never read, and the sysop should hear of it).
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/file_system.h"

namespace dg {

// Whether anything but further Ctrl-Z marks follows the mark at offset in
// file. Raises the file's errors.
bool data_after_mark(File& file, std::uint64_t offset);

}  // namespace dg
