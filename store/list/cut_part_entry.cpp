/*
 * Builds the entry for a cut-off part and appends it unless the side file's last bytes, as many as
 * the entry has, already equal it.
 */
#include "store/list/cut_part_entry.h"

namespace dg {

std::string cut_part_entry(std::string_view list_name, const CutPart& part) {
  std::string entry = "-- part of a record cut from ";
  entry += list_name;
  if (part.list) {
    entry += " (device " + std::to_string(part.list->device) + ", inode " + std::to_string(part.list->inode) + ")";
  }
  entry += " of " + std::to_string(part.list_size) + " bytes: " + std::to_string(part.bytes.size()) +
           " bytes from offset " + std::to_string(part.offset) + " --\r\n";
  entry += part.bytes;
  entry += "\r\n";
  return entry;
}

void keep_entry_once(File& side, std::string_view entry) {
  const std::uint64_t size = side.size();
  // A shorter file cannot end with the entry, and the subtraction below would wrap.
  if (size >= entry.size()) {
    std::string tail(entry.size(), '\0');
    // A short read counts as no match, so the entry is written.
    if (side.read_at(size - entry.size(), tail.data(), tail.size()) == tail.size() && tail == entry) return;
  }
  side.write(entry.data(), entry.size());
  side.sync();
}

}  // namespace dg
