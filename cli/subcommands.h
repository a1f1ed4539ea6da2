#pragma once
// The table of command-line subcommands. Each entry holds the
// subcommand's name, its options and operands (from which the usage line and
// --help are made) and its runner. A new subcommand is one entry in
// cli/subcommand_table.cpp and one file with its runner.
//
// A runner returns the exit status and raises CliFailure for every
// failure (status 2, message for standard error); a RaisedError that
// escapes it is reported by the command line as well.
#include <cstddef>
#include <span>
#include <string_view>

#include "cli/arguments.h"
#include "cli/command_line.h"

namespace dg {

using SubcommandRunner = int (*)(const Invocation& invocation, CliEnvironment& environment);

struct OptionSpec {
  std::string_view name;        // "--digits"
  std::string_view short_name;  // "-q", or empty
  std::string_view value_name;  // "FORMAT" for an option with a value; empty for a flag
  std::string_view choices;     // the values it takes, blank-separated; empty: any
  std::string_view help;        // one line for --help
  // The option takes every argument after it as its value: a command and
  // its arguments, which may begin with '-' (door --on-refused CMD ARG...).
  bool takes_the_rest = false;
};

struct Subcommand {
  std::string_view name;
  std::string_view operands;  // as the usage line shows them: "NUMBER REAL_NAME HANDLE"
  std::size_t min_operands;
  std::size_t max_operands;
  std::span<const OptionSpec> options;
  std::string_view help;  // what it does, for --help; lines after the first are indented
  SubcommandRunner run;
};

// Every subcommand, in the order --help lists them.
std::span<const Subcommand> subcommand_table();

// The options every subcommand takes, which may also stand before it.
std::span<const OptionSpec> common_options();

// The entry named name, or nullptr.
const Subcommand* find_subcommand(std::string_view name);

// The option of subcommand spelt arg (its name or its short name), or a
// common option of that name, or nullptr.
const OptionSpec* find_option(const Subcommand& subcommand, std::string_view arg);

}  // namespace dg
