#pragma once
// Runs dialguard's command line against an in-memory disk and keeps what
// it wrote to standard output and standard error.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/stored_record.h"

namespace dg::testing {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// adjust sets what the environment says beside the defaults (a terminal,
// the locale, DIALGUARD_LIST, the import's batch size).
inline CliRun run_cli(FileSystem& files, std::vector<std::string> args,
                      const std::function<void(CliEnvironment&)>& adjust) {
  std::ostringstream out;
  std::ostringstream err;
  CliEnvironment environment{files, out, err, std::chrono::milliseconds(100), nullptr};
  adjust(environment);
  args.insert(args.begin(), "dialguard");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int status = run_command_line(static_cast<int>(args.size()), argv.data(), environment);
  return {status, out.str(), err.str()};
}

inline CliRun run_cli(FileSystem& files, std::vector<std::string> args,
                      std::chrono::milliseconds lock_wait_limit = std::chrono::milliseconds(100),
                      StopSignals* stop_signals = nullptr) {
  return run_cli(files, std::move(args), [&](CliEnvironment& environment) {
    environment.lock_wait_limit = lock_wait_limit;
    environment.stop_signals = stop_signals;
  });
}

}  // namespace dg::testing
