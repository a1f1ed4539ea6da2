#include <array>

#include "cli/subcommands.h"

namespace dg {

// The runners, each in its own file (cli/<name>_subcommand.cpp).
int run_check(const Invocation& invocation, CliEnvironment& environment);
int run_add(const Invocation& invocation, CliEnvironment& environment);
int run_export(const Invocation& invocation, CliEnvironment& environment);
int run_import(const Invocation& invocation, CliEnvironment& environment);
int run_dupes(const Invocation& invocation, CliEnvironment& environment);

namespace {

constexpr OptionSpec kCheckOptions[] = {
    {"--digits", "", "", "", "compare digits only (555-010-1234 matches 5550101234)"},
    {"--quiet", "-q", "", "", "print nothing"},
};
constexpr OptionSpec kAddOptions[] = {
    {"--force", "", "", "", "add the record even when its number is on the list"},
};
constexpr OptionSpec kExportOptions[] = {
    {"--format", "", "FORMAT", "csv tsv", "csv (the default, with a header row) or tsv"},
};
constexpr OptionSpec kImportOptions[] = {
    {"--force", "", "", "", "add every row, numbers on the list or earlier in the file too"},
};

const std::array<Subcommand, 5> kSubcommands{{
    {"check", "NUMBER", 1, 1, kCheckOptions,
     "print the records holding NUMBER; status 0 found, 1 not found", run_check},
    {"add", "NUMBER REAL_NAME HANDLE", 3, 3, kAddOptions,
     "append a record (NUMBER of 10 characters); status 1 and no\n"
     "record when NUMBER is on the list already, unless --force",
     run_add},
    {"export", "", 0, 0, kExportOptions, "the whole list on standard output", run_export},
    {"import", "FILE|-", 1, 1, kImportOptions,
     "append the rows of a CSV file as export writes it (- reads\n"
     "standard input); numbers on the list or earlier in the file\n"
     "are skipped unless --force; status 1 when rows were skipped",
     run_import},
    {"dupes", "", 0, 0, {},
     "print every record whose number another record holds too;\n"
     "status 0 when no number is held twice, 1 when some are\n"
     "(as diff answers), 2 on an error",
     run_dupes},
}};

}  // namespace

std::span<const Subcommand> subcommand_table() { return kSubcommands; }

const Subcommand* find_subcommand(std::string_view name) {
  for (const Subcommand& subcommand : kSubcommands) {
    if (subcommand.name == name) return &subcommand;
  }
  return nullptr;
}

const OptionSpec* find_option(const Subcommand& subcommand, std::string_view arg) {
  for (const OptionSpec& option : subcommand.options) {
    if (option.name == arg || (!option.short_name.empty() && option.short_name == arg)) return &option;
  }
  return nullptr;
}

}  // namespace dg
