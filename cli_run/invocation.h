#pragma once
// A command line as read: global options, the subcommand's entry, its
// options and its operands (cli/arguments.h reads it).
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
  // An option that takes the rest of the command line, and those words.
  std::map<std::string, std::vector<std::string>> rests;

  bool has(const std::string& flag) const { return flags.count(flag) != 0; }
  // The value given for option, or fallback when it was not given.
  std::string value_of(const std::string& option, const std::string& fallback = {}) const {
    auto found = values.find(option);
    return found == values.end() ? fallback : found->second;
  }
};

}  // namespace dg
