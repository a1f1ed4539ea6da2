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

// Taken before the subcommand and by every subcommand.
constexpr OptionSpec kCommonOptions[] = {
    {"--encoding", "", "ENCODING", "utf8 cp437",
     "text outside the list: utf8 (the default in a UTF-8 locale)\n"
     "or cp437 (the list's own bytes as they are, for old tools)"},
};
constexpr OptionSpec kCheckOptions[] = {
    {"--digits", "", "", "", "compare digits only (555-010-1234 matches 5550101234)"},
    {"--quiet", "-q", "", "", "print nothing"},
    {"--format", "", "FORMAT", "tsv csv json", "tsv (the default), csv (with a header row) or json"},
};
constexpr OptionSpec kDupesOptions[] = {
    {"--format", "", "FORMAT", "tsv csv json", "tsv (the default), csv (with a header row) or json"},
};
constexpr OptionSpec kAddOptions[] = {
    {"--force", "", "", "", "add the record even when its number is on the list"},
};
constexpr OptionSpec kExportOptions[] = {
    {"--format", "", "FORMAT", "csv tsv json", "csv (the default, with a header row), tsv or json"},
    {"--bom", "", "", "", "begin with a UTF-8 byte order mark (for spreadsheets)"},
};
constexpr OptionSpec kImportOptions[] = {
    {"--force", "", "", "", "add every row, numbers on the list or earlier in the file too"},
    {"--columns", "", "KEY=NAME,...", "",
     "the header names of the columns: number=Phone,real_name=Name,\n"
     "handle=Alias (default: number, real_name, handle, any case)"},
    {"--no-header", "", "", "", "no header row: number, real name and handle in that order"},
    {"--digits", "", "", "", "store the number's digits alone (exactly 10 of them)"},
    {"--dry-run", "", "", "", "report what would be added and skipped; change nothing"},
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
     "append the rows of a CSV file (- reads standard input), its\n"
     "columns found by the header row's names; numbers on the list\n"
     "or earlier in the file are skipped unless --force; nothing is\n"
     "added when a row is malformed; status 1 when rows were skipped",
     run_import},
    {"dupes", "", 0, 0, kDupesOptions,
     "print every record whose number another record holds too;\n"
     "status 0 when no number is held twice, 1 when some are\n"
     "(as diff answers), 2 on an error",
     run_dupes},
}};

}  // namespace

std::span<const Subcommand> subcommand_table() { return kSubcommands; }

std::span<const OptionSpec> common_options() { return kCommonOptions; }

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
  for (const OptionSpec& option : kCommonOptions) {
    if (option.name == arg) return &option;
  }
  return nullptr;
}

}  // namespace dg
