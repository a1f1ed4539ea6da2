#include "cli/subcommands.h"
#include "cli_run/cli_failure.h"

namespace dg {

// The full screen for a BBS caller: the request is checked here and run by
// the program's own wiring, which owns the terminal.
int run_door(const Invocation& invocation, CliEnvironment& environment) {
  if (!environment.run_door) throw trouble("door: not available here");
  DoorRequest request;
  request.utf8 = invocation.value_of("--charset", "cp437") == "utf8";
  if (!invocation.operands.empty()) request.drop_file = invocation.operands.front();
  request.list_path = invocation.list_path;
  request.bans_path = invocation.bans_path;
  request.new_user = invocation.has("--new-user");
  request.digits = invocation.has("--digits");
  if (const auto rest = invocation.rests.find("--on-refused"); rest != invocation.rests.end())
    request.on_refused = rest->second;
  if (!request.new_user && (request.digits || !request.on_refused.empty()))
    throw usage_failure("door: --digits and --on-refused go with --new-user");
  if (request.new_user && !request.drop_file)
    throw usage_failure("door: --new-user takes the DROPFILE the BBS wrote for the new caller");
  return environment.run_door(request);
}

}  // namespace dg
