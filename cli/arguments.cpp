/*
 * Turns the argument words into an Invocation, in one pass from left to right. The options before
 * the subcommand come first; the subcommand's entry then decides which options may follow and how
 * many operands there must be. The readers share the index i: one that takes its value from the
 * next argument leaves i on that value, and the caller's loop steps past it. Mistakes are thrown
 * as usage failures, so a returned Invocation has passed the checks for its action.
 */
#include "cli/arguments.h"

#include <string_view>

#include "cli/subcommands.h"
#include "cli_run/cli_failure.h"

namespace dg {

namespace {

// A lone "-" is no option, so it can stand as an operand; neither is an empty argument, where the
// size test keeps arg[0] from being looked at.
bool is_option(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// "--format=tsv" names --format; "--format" alone too.
std::string_view option_name(std::string_view arg) {
  std::size_t equals = arg.find('=');
  // Only names with two hyphens are cut at "=": "-x=1" stays whole.
  return arg.rfind("--", 0) == 0 && equals != std::string_view::npos ? arg.substr(0, equals) : arg;
}

// Reads an option's value, from "--name=value" or from the next argument.
std::string option_value(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
  const std::string& arg = args[i];
  // name must be the front of args[i]. For "--format=tsv" the "=" is at index 8, the length of
  // "--format", and the value starts at 9. "--format=" gives an empty value rather than taking the
  // next argument.
  if (arg.size() > name.size() && arg[name.size()] == '=') return arg.substr(name.size() + 1);
  if (i + 1 >= args.size()) throw usage_failure("option " + std::string(name) + " needs a value");
  // The next argument is the value whatever it looks like, even with a hyphen in front.
  return args[++i];
}

// An empty path names no file ("--list=" or --list "" from an unset
// variable in a script): a mistake, not the current folder's list.
std::string path_value(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
  std::string path = option_value(args, i, name);
  if (path.empty()) throw usage_failure("option " + std::string(name) + " needs a path, not an empty one");
  return path;
}

// choices holds words parted by single blanks. Whole words are compared, so "ts" does not pass for
// "tsv", as it would in a plain substring search.
bool is_choice(std::string_view choices, std::string_view value) {
  while (!choices.empty()) {
    std::size_t blank = choices.find(' ');
    if (choices.substr(0, blank) == value) return true;
    choices = blank == std::string_view::npos ? std::string_view{} : choices.substr(blank + 1);
  }
  return false;
}

// "csv tsv json" in words: "csv, tsv or json".
std::string choices_in_words(std::string_view choices) {
  std::string words;
  while (!choices.empty()) {
    std::size_t blank = choices.find(' ');
    // With no blank left this is the last word, which gets "or": "csv", then ", tsv", then " or
    // json".
    if (!words.empty()) words += blank == std::string_view::npos ? " or " : ", ";
    words += choices.substr(0, blank);
    choices = blank == std::string_view::npos ? std::string_view{} : choices.substr(blank + 1);
  }
  return words;
}

// Takes the option args[i] names: a flag, or an option and its value, or
// one that takes every argument after it (i is then left past the end).
void take_option(const OptionSpec& option, const std::vector<std::string>& args, std::size_t& i,
                 Invocation& invocation) {
  const std::string& arg = args[i];
  std::string name(option.name);
  if (option.takes_the_rest) {
    // option_name gives back less than the whole argument just when a "=" was cut off, so this
    // refuses "--name=word"; the flag case below uses the same test.
    if (option_name(arg) != arg) throw usage_failure("option " + name + " takes the words after it, not =");
    if (i + 1 >= args.size()) throw usage_failure("option " + name + " needs a command after it");
    invocation.rests[name].assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    // The caller's ++i then makes i one more than the size, so tests of i against the size must be
    // < or >=, never equality.
    i = args.size();
    return;
  }
  if (option.value_name.empty()) {
    if (option_name(arg) != arg) throw usage_failure("option " + name + " takes no value");
    invocation.flags.insert(name);
    return;
  }
  std::string value = option_value(args, i, option_name(arg));
  if (!option.choices.empty() && !is_choice(option.choices, value)) {
    throw usage_failure("unknown value '" + value + "' for " + name + " (" + choices_in_words(option.choices) +
                        ")");
  }
  // An option given twice keeps its last value.
  invocation.values[name] = value;
}

const OptionSpec* find_common_option(std::string_view name) {
  for (const OptionSpec& option : common_options()) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// --list and --bans name the files every subcommand works on: taken after
// the subcommand too, as git and grep users write them.
bool read_file_option(const std::vector<std::string>& args, std::size_t& i, Invocation& invocation) {
  const std::string_view name = option_name(args[i]);
  if (name == "--list") {
    invocation.list_path = path_value(args, i, "--list");
  } else if (name == "--bans") {
    invocation.bans_path = path_value(args, i, "--bans");
  } else {
    // i has not moved here, so the caller can try the same argument as another option.
    return false;
  }
  return true;
}

// The options before the subcommand; returns the index of the subcommand.
std::size_t read_global_options(const std::vector<std::string>& args, Invocation& invocation) {
  std::size_t i = 0;
  for (; i < args.size() && is_option(args[i]); ++i) {
    const std::string& arg = args[i];
    if (read_file_option(args, i, invocation)) continue;
    // Reading goes on after --help or --version: a later unknown option still fails, and the later
    // of the two decides the action.
    if (arg == "--help" || arg == "-h") {
      invocation.action = Invocation::Action::kHelp;
    } else if (arg == "--version" || arg == "-V") {
      invocation.action = Invocation::Action::kVersion;
    } else if (arg == "--") {
      // Ends the global options only. The next word is the subcommand even if it begins with a
      // hyphen, and options after the subcommand are still read as options.
      return i + 1;
    } else if (const OptionSpec* common = find_common_option(option_name(arg))) {
      take_option(*common, args, i, invocation);
    } else {
      throw usage_failure("unknown option '" + arg + "'");
    }
  }
  return i;
}

void read_subcommand_option(const Subcommand& subcommand, const std::vector<std::string>& args, std::size_t& i,
                            Invocation& invocation) {
  const std::string& arg = args[i];
  if (arg == "--help" || arg == "-h") {
    invocation.action = Invocation::Action::kHelp;
    return;
  }
  // Tried before the subcommand's own options, so an entry of its own named --list or --bans would
  // never be reached.
  if (read_file_option(args, i, invocation)) return;
  const OptionSpec* option = find_option(subcommand, option_name(arg));
  if (option == nullptr) throw usage_failure("unknown option '" + arg + "' for " + std::string(subcommand.name));
  take_option(*option, args, i, invocation);
}

// Both limits are inclusive, and the message shows the entry's own operand text unless none are
// allowed.
void check_operand_count(const Subcommand& subcommand, const Invocation& invocation) {
  std::size_t count = invocation.operands.size();
  if (count >= subcommand.min_operands && count <= subcommand.max_operands) return;
  std::string expected = subcommand.max_operands == 0 ? "no operands" : std::string(subcommand.operands);
  throw usage_failure(std::string(subcommand.name) + " takes " + expected);
}

}  // namespace

Invocation parse_arguments(const std::vector<std::string>& args) {
  Invocation invocation;
  std::size_t i = read_global_options(args, invocation);
  // Help or version asked for before the subcommand: the words from there on are not looked at, so
  // a wrong command name after it raises nothing.
  if (invocation.action != Invocation::Action::kRun) return invocation;
  if (i >= args.size()) throw usage_failure("no command given");
  const Subcommand* subcommand = find_subcommand(args[i]);
  if (subcommand == nullptr) throw usage_failure("unknown command '" + args[i] + "'");
  invocation.subcommand = subcommand;
  bool options_ended = false;
  // The first step passes over the subcommand's name. Only the first "--" is dropped; "-- -- x"
  // gives the operands "--" and "x".
  for (++i; i < args.size(); ++i) {
    if (!options_ended && args[i] == "--") {
      options_ended = true;
    } else if (!options_ended && is_option(args[i])) {
      read_subcommand_option(*subcommand, args, i, invocation);
    } else {
      invocation.operands.push_back(args[i]);
    }
  }
  // "ban --help" has no operands, and must still reach the help instead of failing the count.
  if (invocation.action == Invocation::Action::kRun) check_operand_count(*subcommand, invocation);
  return invocation;
}

}  // namespace dg
