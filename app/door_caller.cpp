/*
 * Turns a drop file into the caller's fields. The file's name picks the format, the parsed fields
 * are copied across, and one that is absent stays empty. Only DOOR32.SYS goes on to the checks of
 * emulation and comm type, which either throw or decide whether a socket is handed back.
 */
#include "app/door_caller.h"

#include <sys/stat.h>

#include "bbs/drop_file.h"
#include "bbs/drop_file_location.h"
#include "cli_run/cli_failure.h"

namespace dg {

namespace {

constexpr long kAnsiEmulation = 1;

bool is_socket(int descriptor) {
  struct stat status {};
  // A handle of -1 stops at the first test; a closed descriptor, a pipe or a terminal fails the
  // later ones.
  return descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISSOCK(status.st_mode);
}

// Comm type 0 is the BBS's own standard I/O, and so is a telnet type whose
// handle is no socket of ours (ENiGMA writes 2 and -1 for its standard I/O
// doors).
std::optional<int> telnet_socket_of(const DropFile& drop, const std::string& path) {
  // A missing comm type counts as local, so it ends in nullopt below.
  const long type = drop.comm_type.value.value_or(static_cast<long>(DropCommType::kLocal));
  if (type == static_cast<long>(DropCommType::kSerial))
    throw trouble("door: " + path +
                  " line 1: comm type 1 is a serial port, which a door on Linux cannot open; set the door to "
                  "standard I/O");
  if (type != static_cast<long>(DropCommType::kTelnet) || !drop.comm_handle.value) return std::nullopt;
  const long handle = *drop.comm_handle.value;
  if (!is_socket(static_cast<int>(handle))) return std::nullopt;
  return static_cast<int>(handle);
}

}  // namespace

DoorCaller read_door_caller(FileSystem& files, const std::string& path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::optional<DropFileKind> kind = drop_file_kind(name);
  if (!kind) throw usage_failure("door: the drop file must be DOOR.SYS, XTRN.DAT or DOOR32.SYS: " + path);
  const DropFile drop = load_drop_file(files, path, *kind);
  DoorCaller caller;
  caller.node = drop.node.text;
  caller.user = drop.real_name.text;
  caller.handle = drop.handle.text;
  caller.seconds_left = drop.seconds_left.value;
  if (drop.screen_rows.value) caller.screen_rows = static_cast<int>(*drop.screen_rows.value);
  if (*kind == DropFileKind::kDoor32Sys) {
    // A missing emulation is let through; only a value that is present and not 1 is refused.
    if (drop.emulation.value && *drop.emulation.value != kAnsiEmulation)
      throw trouble("door: " + path + " line 10: the caller's terminal is not ANSI (emulation " +
                    std::to_string(*drop.emulation.value) + "), and the door draws its screens in ANSI");
    caller.telnet_socket = telnet_socket_of(drop, path);
  }
  return caller;
}

}  // namespace dg
