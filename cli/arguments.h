#pragma once
// Reading the command line: global options, the subcommand, its options
// and its operands. Options may stand anywhere after the subcommand; "--"
// ends them, so an operand may begin with a hyphen. Which options and how
// many operands a subcommand takes is its entry in cli/subcommands.h.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dg {

struct Subcommand;

struct Invocation {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  std::optional<std::string> list_path;       // --list PATH
  std::optional<std::string> bans_path;       // --bans PATH
  const Subcommand* subcommand = nullptr;     // its entry in the table
  std::set<std::string> flags;                // "--digits", "--quiet", "--force"
  std::map<std::string, std::string> values;  // "--format" -> "tsv"
  std::vector<std::string> operands;

  bool has(const std::string& flag) const { return flags.count(flag) != 0; }
  // The value given for option, or fallback when it was not given.
  std::string value_of(const std::string& option, const std::string& fallback = {}) const {
    auto found = values.find(option);
    return found == values.end() ? fallback : found->second;
  }
};

// Reads args (the arguments after the program's name). Raises a usage
// CliFailure for an unknown option or subcommand, a missing or extra
// operand, an option without its value, or a value it does not take.
Invocation parse_arguments(const std::vector<std::string>& args);

}  // namespace dg
