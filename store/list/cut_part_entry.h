#pragma once
// How a part of a record cut off the list's end is kept in DGLIST.BAD: a
// header line naming the list as it stood (its name, device, inode and
// size) and where the part began, then the part's bytes and CR LF. A writer
// killed after keeping the part and before cutting it off leaves the list
// as it was; the next one finds the same part, makes the same entry, and
// finds it already at the side file's end, so the part is kept once.
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "store/list/record_writer.h"

namespace dg {

// The entry for part, of the list named list_name.
std::string cut_part_entry(std::string_view list_name, const CutPart& part);

// Appends entry to side (a file open for appending) unless the side file
// ends with it already, and syncs; raises the file's errors.
void keep_entry_once(File& side, std::string_view entry);

}  // namespace dg
