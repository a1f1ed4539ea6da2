#pragma once
// Runs dialguard's command line against an in-memory disk and keeps what
// it wrote to standard output and standard error.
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

inline CliRun run_cli(FileSystem& files, std::vector<std::string> args,
                      std::chrono::milliseconds lock_wait_limit = std::chrono::milliseconds(100),
                      StopSignals* stop_signals = nullptr) {
  std::ostringstream out;
  std::ostringstream err;
  CliEnvironment environment{files, out, err, lock_wait_limit, stop_signals};
  args.insert(args.begin(), "dialguard");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int status = run_command_line(static_cast<int>(args.size()), argv.data(), environment);
  return {status, out.str(), err.str()};
}

}  // namespace dg::testing
