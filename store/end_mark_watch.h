#pragma once
// Notes where a pass over the list meets its first Ctrl-Z, so that a
// reader can say when data follows the mark (a record appended after it by
// another program is never read, and the sysop should hear of it).
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/file_system.h"

namespace dg {

struct EndMarkSighting {
  std::optional<std::uint64_t> offset;  // of the first Ctrl-Z read, if any
};

// file, opened for reading at its first byte, with every read() watched
// for a Ctrl-Z into sighting (which must outlive it). Everything else goes
// straight to the file.
std::unique_ptr<File> watch_end_marks(std::unique_ptr<File> file, EndMarkSighting& sighting);

// Whether anything but further Ctrl-Z marks follows the mark at offset in
// file. Raises the file's errors.
bool data_after_mark(File& file, std::uint64_t offset);

}  // namespace dg
