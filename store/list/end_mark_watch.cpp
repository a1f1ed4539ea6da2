/*
 * Reads on from a Ctrl-Z, 4096 bytes at a time, until a byte other than the mark or the file's end
 * settles the answer.
 */
#include "store/list/end_mark_watch.h"

#include <cstring>
#include <string>

#include "store/list/list_format.h"

namespace dg {

bool data_after_mark(File& file, std::uint64_t offset) {
  std::string chunk(4096, '\0');
  for (std::uint64_t at = offset + 1;;) {
    const std::size_t count = file.read_at(at, chunk.data(), chunk.size());
    if (count == 0) return false;
    for (std::size_t i = 0; i < count; ++i) {
      if (chunk[i] != kEndMark) return true;
    }
    at += count;
  }
}

}  // namespace dg
