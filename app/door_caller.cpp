/*
 * Turns the drop file at a path into the few values a door session uses, picking the layout from
 * the file's name before reading it.
 */
#include "app/door_caller.h"

#include "bbs/drop_file.h"
#include "bbs/drop_file_location.h"
#include "cli_run/cli_failure.h"

namespace dg {

DoorCaller read_door_caller(FileSystem& files, const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::optional<DropFileKind> kind = drop_file_kind(name);
  if (!kind) throw usage_failure("door: the drop file must be DOOR.SYS or XTRN.DAT: " + path);
  const DropFile drop = load_drop_file(files, path, *kind);
  DoorCaller caller;
  caller.node = drop.node.text;
  caller.user = drop.real_name.text;
  caller.seconds_left = drop.seconds_left.value;
  // Unset rows stay unset; the cast fits, as the parser accepts at most 1000.
  if (drop.screen_rows.value) caller.screen_rows = static_cast<int>(*drop.screen_rows.value);
  return caller;
}

}  // namespace dg
