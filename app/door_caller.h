#pragma once
// What a door takes from the drop file the BBS wrote for it.
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace dg {

struct DoorCaller {
  std::optional<std::string> node;
  std::optional<std::string> user;    // the real name, as the drop file has it
  std::optional<std::string> handle;  // the alias (the real name where there is none)
  std::optional<long> seconds_left;   // 0: the caller has no time left
  std::optional<int> screen_rows;
  // DOOR32.SYS comm type 2 with a socket open on the descriptor of line 2:
  // the door speaks telnet to the caller there itself. None: the BBS passes
  // the caller's line to the door's standard input and output.
  std::optional<int> telnet_socket;
};

// The caller's fields from the drop file at path (DOOR.SYS, XTRN.DAT or
// DOOR32.SYS, by its name in any letter case). Raises a usage CliFailure
// for any other name, and a CliFailure (status 2) for a DOOR32.SYS the
// door cannot speak through: comm type 1 (a serial port), or an emulation
// other than ANSI; the file system's error (53 for a file not there) as a
// RaisedError. A field the file lacks is missing, never an error.
DoorCaller read_door_caller(FileSystem& files, const std::string& path);

}  // namespace dg
