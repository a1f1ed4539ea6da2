#include "cli/arguments.h"

#include <array>
#include <string_view>

#include "cli/cli_failure.h"

namespace dg {

namespace {

struct SubcommandShape {
  std::string_view name;
  std::string_view flags;  // the flags it takes, blank-separated
  bool takes_format;
  std::size_t operand_count;
  std::string_view operand_names;
};

constexpr std::array<SubcommandShape, 5> kSubcommands{{
    {"check", "--digits --quiet", false, 1, "NUMBER"},
    {"add", "--force", false, 3, "NUMBER REAL_NAME HANDLE"},
    {"export", "", true, 0, ""},
    {"import", "--force", false, 1, "FILE"},
    {"dupes", "", false, 0, ""},
}};

const SubcommandShape* find_shape(std::string_view name) {
  for (const SubcommandShape& shape : kSubcommands) {
    if (shape.name == name) return &shape;
  }
  return nullptr;
}

bool takes_flag(const SubcommandShape& shape, std::string_view flag) {
  std::string_view rest = shape.flags;
  while (!rest.empty()) {
    std::size_t blank = rest.find(' ');
    if (rest.substr(0, blank) == flag) return true;
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  }
  return false;
}

bool is_option(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Reads an option's value, from "--name=value" or from the next argument.
std::string option_value(const std::vector<std::string>& args, std::size_t& i, std::string_view name) {
  const std::string& arg = args[i];
  if (arg.size() > name.size() && arg[name.size()] == '=') return arg.substr(name.size() + 1);
  if (i + 1 >= args.size()) throw usage_failure("option " + std::string(name) + " needs a value");
  return args[++i];
}

bool is_option_named(const std::string& arg, std::string_view name) {
  return arg.rfind(name, 0) == 0 && (arg.size() == name.size() || arg[name.size()] == '=');
}

// The options before the subcommand; returns the index of the subcommand.
std::size_t read_global_options(const std::vector<std::string>& args, Invocation& invocation) {
  std::size_t i = 0;
  for (; i < args.size() && is_option(args[i]); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      invocation.action = Invocation::Action::kHelp;
    } else if (arg == "--version") {
      invocation.action = Invocation::Action::kVersion;
    } else if (is_option_named(arg, "--list")) {
      invocation.list_path = option_value(args, i, "--list");
    } else if (arg == "--") {
      return i + 1;
    } else {
      throw usage_failure("unknown option '" + arg + "'");
    }
  }
  return i;
}

void read_subcommand_option(const SubcommandShape& shape, const std::vector<std::string>& args, std::size_t& i,
                            Invocation& invocation) {
  std::string arg = args[i] == "-q" ? "--quiet" : args[i];
  if (arg == "--help" || arg == "-h") {
    invocation.action = Invocation::Action::kHelp;
  } else if (shape.takes_format && is_option_named(arg, "--format")) {
    invocation.format = option_value(args, i, "--format");
    if (invocation.format != "csv" && invocation.format != "tsv") {
      throw usage_failure("unknown export format '" + invocation.format + "' (csv or tsv)");
    }
  } else if (takes_flag(shape, arg)) {
    invocation.flags.insert(arg);
  } else {
    throw usage_failure("unknown option '" + args[i] + "' for " + std::string(shape.name));
  }
}

void check_operand_count(const SubcommandShape& shape, const Invocation& invocation) {
  if (invocation.operands.size() == shape.operand_count) return;
  std::string expected = shape.operand_count == 0 ? "no operands" : std::string(shape.operand_names);
  throw usage_failure(std::string(shape.name) + " takes " + expected);
}

}  // namespace

Invocation parse_arguments(const std::vector<std::string>& args) {
  Invocation invocation;
  std::size_t i = read_global_options(args, invocation);
  if (invocation.action != Invocation::Action::kRun) return invocation;
  if (i >= args.size()) throw usage_failure("no command given");
  const SubcommandShape* shape = find_shape(args[i]);
  if (shape == nullptr) throw usage_failure("unknown command '" + args[i] + "'");
  invocation.subcommand = args[i];
  bool options_ended = false;
  for (++i; i < args.size(); ++i) {
    if (!options_ended && args[i] == "--") {
      options_ended = true;
    } else if (!options_ended && is_option(args[i])) {
      read_subcommand_option(*shape, args, i, invocation);
    } else {
      invocation.operands.push_back(args[i]);
    }
  }
  if (invocation.action == Invocation::Action::kRun) check_operand_count(*shape, invocation);
  return invocation;
}

}  // namespace dg
