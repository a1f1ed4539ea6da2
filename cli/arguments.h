#pragma once
// Reading the command line: global options, the subcommand, its options
// and its operands. Options may stand anywhere after the subcommand; "--"
// ends them, so an operand may begin with a hyphen.
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dg {

struct Invocation {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  std::optional<std::string> list_path;  // --list PATH
  std::string subcommand;                // check, add, export, import, dupes
  std::set<std::string> flags;           // "--digits", "--quiet", "--force"
  std::string format = "csv";            // export --format
  std::vector<std::string> operands;

  bool has(const std::string& flag) const { return flags.count(flag) != 0; }
};

// Reads args (the arguments after the program's name). Raises a usage
// CliFailure for an unknown option or subcommand, a missing or extra
// operand, or an option without its value.
Invocation parse_arguments(const std::vector<std::string>& args);

}  // namespace dg
