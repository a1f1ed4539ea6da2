#include "app/door_caller.h"

#include "cli/cli_failure.h"

namespace dg {

DoorCaller read_door_caller(FileSystem&, const std::string& path) {
  throw usage_failure("door: drop files are not read yet: " + path);
}

}  // namespace dg
