/*
 * Carries one invocation from its arguments to an exit status. Once the arguments are parsed, the
 * usage, the version or a subcommand's own work uses the environment's out stream. Failures travel
 * as exceptions to a single place, where each becomes a CliFailure, is written to err and gives
 * its status.
 */
#include "cli/command_line.h"

#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/subcommands.h"
#include "cli/usage.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_messages.h"
#include "cli_run/standard_error_filter.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

int run_invocation(const Invocation& invocation, CliEnvironment& environment) {
  if (invocation.action == Invocation::Action::kHelp) {
    if (invocation.subcommand != nullptr) {
      environment.out << subcommand_usage_text(*invocation.subcommand);
    } else {
      environment.out << usage_text();
    }
    return cli_status::kDone;
  }
  if (invocation.action == Invocation::Action::kVersion) {
    environment.out << version_text();
    return cli_status::kDone;
  }
  // A list named in the arguments wins over the environment's, and an empty environment value
  // counts as none. The invocation is const, so the path goes into a copy.
  if (!invocation.list_path && environment.list_from_environment && !environment.list_from_environment->empty()) {
    Invocation with_list = invocation;
    with_list.list_path = environment.list_from_environment;
    return invocation.subcommand->run(with_list, environment);
  }
  return invocation.subcommand->run(invocation, environment);
}

int report(const CliFailure& failure, CliEnvironment& environment) {
  if (!failure.message().empty()) environment.err << failure.message() << '\n';
  if (failure.show_usage()) environment.err << "Try 'dialguard --help'.\n";
  return failure.status();
}

}  // namespace

int run_command_line(int argc, char** argv, CliEnvironment& environment) {
  // Declared outside the try block, so it lives until the function returns, through the handlers'
  // reports too.
  const StandardErrorFilter filtered(environment);
  int status = cli_status::kTrouble;
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    status = run_invocation(parse_arguments(args), environment);
  } catch (const CliFailure& failure) {
    status = report(failure, environment);
  } catch (const RaisedError& error) {
    status = report(error_failure(error), environment);
  } catch (const std::bad_alloc&) {
    // Must stand before std::exception, its base class, which would otherwise catch it.
    status = report(trouble(describe_error(error_number::kOutOfMemory)), environment);
  } catch (const std::exception&) {
    status = report(trouble(describe_error(error_number::kInternalError)), environment);
  }
  // Buffered output may fail only when flushed, so the stream is tested after this; a failure
  // replaces even a successful status.
  environment.out.flush();
  if (!environment.out) {
    tell_about(environment.err, "standard output", describe_error(error_number::kDeviceIO));
    return cli_status::kTrouble;
  }
  return status;
}

}  // namespace dg
