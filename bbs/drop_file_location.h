#pragma once
// Reading a drop file named by a path: the file in the path's folder whose
// name is the path's last part in any letter case (a BBS on Linux may
// write door.sys or DOOR.SYS), the exact spelling first.
#include <string>

#include "bbs/drop_file.h"
#include "platform/file_system.h"

namespace dg {

// The fields of the drop file at path, read as kind. Raises 53 (with the
// path) when no file in the folder has that name in any case, 64 ("Larger
// Than Any Drop File") when more than 16 MiB come before the kind's last
// line with a field (a wrong path), else the file system's error for the
// open or read. Only the lines up to that last one are read.
DropFile load_drop_file(FileSystem& files, const std::string& path, DropFileKind kind);

}  // namespace dg
