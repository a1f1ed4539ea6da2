#pragma once
// What a door takes from the drop file the BBS wrote for it.
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace dg {

struct DoorCaller {
  std::optional<std::string> node;
  std::optional<std::string> user;
  std::optional<long> seconds_left;
  std::optional<int> screen_rows;
};

// The caller's fields from the drop file at path (DOOR.SYS or XTRN.DAT, by
// its name in any letter case). Raises a usage CliFailure for any other
// name, and the file system's error (53 for a file not there) as a
// RaisedError. A field the file lacks is missing, never an error.
DoorCaller read_door_caller(FileSystem& files, const std::string& path);

}  // namespace dg
