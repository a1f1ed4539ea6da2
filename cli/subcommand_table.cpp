/*
 * Describes the command line as constant tables: each subcommand has its operands, its options,
 * its help text and the function that runs it. Lookups walk these tables from the top and return
 * pointers into them, which stay valid for the whole run, or null for an unknown name. An option
 * is sought among the subcommand's own first and then among the common ones. A new subcommand
 * needs a runner declared here, an entry in kSubcommands and a higher array count.
 */
#include <array>

#include "cli/subcommands.h"

namespace dg {

// The runners, each in its own file (cli/<name>_subcommand.cpp).
int run_check(const Invocation& invocation, CliEnvironment& environment);
// The runners share one signature, so that one table can hold them. They are declared outside the
// unnamed namespace because a declaration inside it would name a different function, local to this
// file, and the link would fail.
int run_add(const Invocation& invocation, CliEnvironment& environment);
int run_export(const Invocation& invocation, CliEnvironment& environment);
int run_import(const Invocation& invocation, CliEnvironment& environment);
int run_dupes(const Invocation& invocation, CliEnvironment& environment);
int run_remove(const Invocation& invocation, CliEnvironment& environment);
int run_edit(const Invocation& invocation, CliEnvironment& environment);
int run_ban(const Invocation& invocation, CliEnvironment& environment);
int run_unban(const Invocation& invocation, CliEnvironment& environment);
int run_bans(const Invocation& invocation, CliEnvironment& environment);
int run_find(const Invocation& invocation, CliEnvironment& environment);
int run_init(const Invocation& invocation, CliEnvironment& environment);
int run_door(const Invocation& invocation, CliEnvironment& environment);
int run_doctor(const Invocation& invocation, CliEnvironment& environment);

namespace {

// Taken before the subcommand and by every subcommand.
constexpr OptionSpec kCommonOptions[] = {
    {"--encoding", "", "ENCODING", "utf8 cp437 cp1252 latin1",
     "text outside the list: utf8 (the default in a UTF-8 locale)\n"
     "or cp437 (the list's own bytes as they are, for old tools);\n"
     "import reads cp1252 and latin1 too"},
};
// The records' format of check, find, dupes and bans.
constexpr OptionSpec kFormatOption = {"--format", "", "FORMAT", "tsv csv json",
                                      "tsv (the default), csv (with a header row) or json"};
// Each row gives the long name, the short name, the value's name as help shows it (empty when the
// option takes none), the values allowed, separated by spaces (empty when the text is free), and
// the help text with its line breaks already in place.
constexpr OptionSpec kCheckOptions[] = {
    {"--digits", "", "", "", "compare digits only (555-010-1234 matches 5550101234)"},
    {"--drop-file", "", "PATH", "",
     "the caller's number from the BBS's DOOR.SYS or XTRN.DAT\n(in place of NUMBER; compared on digits)"},
    {"--quiet", "-q", "", "", "print nothing"},
    kFormatOption,
};
// An array even for a single option, as the table entry takes a range of them.
constexpr OptionSpec kDupesOptions[] = {
    kFormatOption,
};
// --digits means something else here than for check and remove: it changes what is stored, not how
// numbers are compared. --drop-file stands in for all three operands, so the entry for add allows
// none.
constexpr OptionSpec kAddOptions[] = {
    {"--force", "", "", "", "add the record even when its number is on the list or banned"},
    {"--digits", "", "", "", "store the number's digits alone (exactly 10 of them)"},
    {"--drop-file", "", "PATH", "",
     "the caller's number, real name and handle from the BBS's\nDOOR.SYS or XTRN.DAT (in place of the operands)"},
    {"--any-file", "", "", "",
     "append even to a file that does not read as a phone list\n(one whose numbers are not all 10 characters)"},
};
// run_remove asks for these options by their spelling, so a name changed here has to be changed
// there too. --handle and --real-name select records here, while for edit they give new values.
constexpr OptionSpec kRemoveOptions[] = {
    {"--digits", "", "", "", "compare digits only"},
    {"--drop-file", "", "PATH", "", "the caller's number from the BBS's drop file (in place of NUMBER)"},
    {"--handle", "", "TEXT", "", "only the records with this handle (any letter case)"},
    {"--real-name", "", "TEXT", "", "only the records with this real name (any letter case)"},
    {"--dry-run", "", "", "", "print what would be removed and change nothing"},
};
// The plain names are the new values and the --old- names select the records, so --old-handle A
// --handle B turns handle A into B. --digits acts on both sides: on how NUMBER is compared and on
// what is stored.
constexpr OptionSpec kEditOptions[] = {
    {"--number", "", "NEW", "", "the new number (10 characters)"},
    {"--real-name", "", "TEXT", "", "the new real name"},
    {"--handle", "", "TEXT", "", "the new handle"},
    {"--digits", "", "", "", "compare NUMBER on digits; store the new number's 10 digits"},
    {"--old-handle", "", "TEXT", "", "only the records with this handle now (any letter case)"},
    {"--old-real-name", "", "TEXT", "", "only the records with this real name now (any letter case)"},
    {"--all", "", "", "", "change every record with NUMBER (else more than one is refused)"},
    {"--force", "", "", "", "store a new number that is on the list or banned all the same"},
};
// There is no --digits here: by the help text of find, the digits of TEXT are what is looked for
// in the numbers anyway.
constexpr OptionSpec kFindOptions[] = {
    kFormatOption,
};
// --real-name and --handle are needed, as the help text of init says, but nothing in these rows
// marks them so.
constexpr OptionSpec kInitOptions[] = {
    {"--real-name", "", "TEXT", "", "the sysop's real name"},
    {"--handle", "", "TEXT", "", "the sysop's handle"},
    {"--force", "", "", "", "replace a list that exists (the old one is kept as DGLIST.BAK)"},
};
// A reason can come from --reason or as the second operand, which is why the entry for ban takes
// one or two operands.
constexpr OptionSpec kBanOptions[] = {
    {"--reason", "", "TEXT", "", "why (shown when a number is refused); also after PATTERN"},
    {"--expires", "", "WHEN", "",
     "when the ban ends: a number of days (30d) or a date\n(2027-01-31, 20270131T180000+0100)"},
    {"--first", "", "", "", "put the line at the top of the file, where it is tried first"},
};
// --prune is the option that makes this otherwise printing subcommand change the ban file.
constexpr OptionSpec kBansOptions[] = {
    kFormatOption,
    {"--prune", "", "", "", "remove the lines whose expiry has passed, and print them"},
};
// --format has a row of its own instead of kFormatOption: the default here is csv, not tsv, and
// xlsx is allowed as well. With the shared row, help would name the wrong default and leave xlsx
// out.
constexpr OptionSpec kExportOptions[] = {
    {"--format", "", "FORMAT", "csv tsv json xlsx",
     "csv (the default, with a header row), tsv, json, or xlsx\n"
     "(a spreadsheet workbook of text cells, to --output FILE)"},
    {"--output", "-o", "FILE", "", "write the xlsx workbook to FILE (whole, or not at all)"},
    {"--bom", "", "", "", "begin with a UTF-8 byte order mark (for spreadsheets)"},
    {"--spreadsheet-safe", "", "", "",
     "put an apostrophe before a field beginning with = + - @\nTAB or CR, so that no spreadsheet takes it for a "
     "formula"},
};
constexpr OptionSpec kImportOptions[] = {
    {"--force", "", "", "", "add every row: numbers on the list, earlier in the file\nor banned too"},
    {"--columns", "", "MAP", "",
     "the columns' header names, KEY=NAME,...: number=Phone,\n"
     "real_name=\"Real Name\",handle=Alias (default: number,\n"
     "real_name, handle, in any letter case)"},
    {"--no-header", "", "", "", "no header row: number, real name and handle in that order"},
    {"--separator", "", "CHAR", "",
     "the character between fields: , ; | or tab (default: the\n"
     "header row's, ';' TAB or '|' when it holds no comma)"},
    {"--create", "", "", "", "start an empty list first when there is none"},
    {"--digits", "", "", "", "store the number's digits alone (exactly 10 of them)"},
    {"--dry-run", "", "", "", "report what would be added and skipped; change nothing"},
    {"--skip-bad", "", "", "", "import the good rows; the bad ones go to --rejects FILE"},
    {"--rejects", "", "FILE", "",
     "write the bad rows, as they stood, to FILE (a CSV file\nwhose first column says what is wrong)"},
    {"--transliterate", "", "", "",
     "store the nearest text for characters code page 437 lacks\n('\u2019' as ', '\u0141' as L, an emoji "
     "dropped)"},
    {"--spreadsheet-safe", "", "", "",
     "take off the apostrophe export --spreadsheet-safe put\nbefore = + - @ TAB CR"},
    {"--from", "", "FORMAT", "csv sbbs-users",
     "csv (the default) or sbbs-users (a Synchronet BBS's\ndata/user/user.tab)"},
    {"--quiet", "-q", "", "", "print errors only"},
    {"--any-file", "", "", "",
     "append even to a file that does not read as a phone list\n(one whose numbers are not all 10 characters)"},
};
// The row for --on-refused alone sets the last field to true. Its value is a command with any
// number of arguments, not a single word, and so the help text asks for it to come last.
constexpr OptionSpec kDoorOptions[] = {
    {"--charset", "", "CHARSET", "cp437 utf8",
     "what the caller's terminal takes: cp437 (the default, as BBS\n"
     "terminals have it) or utf8"},
    {"--new-user", "", "", "",
     "screen a caller the BBS has just signed up: ask the number,\n"
     "add the caller (names from DROPFILE) unless it is on the\n"
     "list or banned; status 0 added, 1 on the list, 3 banned,\n"
     "129 hung up"},
    {"--digits", "", "", "", "with --new-user: take any punctuation, store the 10 digits"},
    {"--on-refused", "", "CMD ARG...", "",
     "with --new-user, last: run CMD (no shell) when the caller is\n"
     "not added; {handle}, {real_name} and {node} are replaced\n"
     "inside each ARG",
     true},
};

// Here the drop file is read in addition to the rest of the setup; it replaces no operand, since
// doctor takes none.
constexpr OptionSpec kDoctorOptions[] = {
    {"--drop-file", "", "PATH", "", "also read the BBS's drop file (DOOR.SYS, XTRN.DAT, DOOR32.SYS)"},
};

// Each entry gives the name, the operands as help shows them, the fewest and the most operands,
// the options, the help text and the runner. The range is only a first limit: add has 0 to 3
// because of --drop-file, so one or two operands lie within it although a record needs three. The
// array count must follow the entries, as too small a count does not compile.
const std::array<Subcommand, 14> kSubcommands{{
    {"check", "NUMBER", 0, 1, kCheckOptions,
     "print the records holding NUMBER; status 0 found, 1 not found,\n"
     "3 banned (the ban on standard error, the records as ever)",
     run_check},
    {"add", "NUMBER REAL_NAME HANDLE", 0, 3, kAddOptions,
     "append a record (NUMBER of 10 characters); status 1 and no\n"
     "record when NUMBER is on the list already, 3 when it is\n"
     "banned, unless --force",
     run_add},
    {"find", "TEXT", 1, 1, kFindOptions,
     "print the records whose number holds TEXT's digits or whose\n"
     "real name or handle holds TEXT (any letter case), as Find\n"
     "does; status 0 found, 1 not found",
     run_find},
    {"export", "", 0, 0, kExportOptions, "the whole list on standard output (xlsx: to --output FILE)", run_export},
    {"import", "FILE|-", 1, 1, kImportOptions,
     "append the rows of a CSV file (- reads standard input), its\n"
     "columns found by the header row's names; numbers on the list\n"
     "or earlier in the file, and banned ones, are skipped unless\n"
     "--force; nothing is added when a row is bad (every bad row\n"
     "is named) unless --skip-bad; status 1 when rows were skipped,\n"
     "3 when banned ones were",
     run_import},
    {"dupes", "", 0, 0, kDupesOptions,
     "print every record whose number another record holds too;\n"
     "status 0 when no number is held twice, 1 when some are\n"
     "(as diff answers), 2 on an error",
     run_dupes},
    {"remove", "NUMBER", 0, 1, kRemoveOptions,
     "remove every record holding NUMBER and print them; status 0\n"
     "removed, 1 none held it",
     run_remove},
    {"edit", "NUMBER", 1, 1, kEditOptions,
     "change the record holding NUMBER and print it as it is now;\n"
     "status 0 changed, 1 none held it or the new number is on\n"
     "the list, 3 the new number is banned",
     run_edit},
    {"ban", "PATTERN [REASON]", 1, 2, kBanOptions,
     "add a ban to the ban file (900^ begins, 666~ anywhere, 555*99\n"
     "both ends, !PATTERN an exception); status 1 when it is there,\n"
     "or when an earlier line decides every number it could match",
     run_ban},
    {"unban",
     "PATTERN",
     1,
     1,
     {},
     "remove the ban file's lines with PATTERN and print them;\n"
     "status 1 when none has it",
     run_unban},
    {"bans", "", 0, 0, kBansOptions,
     "print the ban file's patterns, reasons, dates added and\n"
     "expiry dates, in the order tried",
     run_bans},
    {"init", "NUMBER", 1, 1, kInitOptions,
     "start a new list holding the sysop's record (--real-name and\n"
     "--handle needed); status 1 when a list exists, unless --force",
     run_init},
    {"door", "[DROPFILE]", 0, 1, kDoorOptions,
     "the full screen for a BBS caller on standard input and output\n"
     "(ANSI, whatever TERM says); DROPFILE (DOOR.SYS, XTRN.DAT or\n"
     "DOOR32.SYS) gives the caller's time left, screen length, node\n"
     "and name",
     run_door},
    {"doctor", "", 0, 0, kDoctorOptions,
     "read the setup (the list and its folder, the ban file, the\n"
     "settings, the terminal) and print each thing that needs\n"
     "mending with the command that mends it; status 0 when\n"
     "nothing does, 1 when something does",
     run_doctor},
}};

}  // namespace

// A view of the table in the order written above; nothing is copied.
std::span<const Subcommand> subcommand_table() { return kSubcommands; }

std::span<const OptionSpec> common_options() { return kCommonOptions; }

// The name must match in full and in the same letter case: neither "exp" nor "Export" finds
// export. The result is null then, so callers have to test it before use.
const Subcommand* find_subcommand(std::string_view name) {
  for (const Subcommand& subcommand : kSubcommands) {
    // No two entries share a name, so the first match is the only one.
    if (subcommand.name == name) return &subcommand;
  }
  return nullptr;
}

// Takes the option's name alone: "--format=csv" as one text matches nothing. The subcommand's own
// rows come first, so one with the name of a common option would hide it.
const OptionSpec* find_option(const Subcommand& subcommand, std::string_view arg) {
  for (const OptionSpec& option : subcommand.options) {
    // Most rows have an empty short name. Without the check for that, an empty arg would match the
    // first such row.
    if (option.name == arg || (!option.short_name.empty() && option.short_name == arg)) return &option;
  }
  // Common options are matched by long name only, so a short name put in their table would not be
  // found here.
  for (const OptionSpec& option : kCommonOptions) {
    if (option.name == arg) return &option;
  }
  return nullptr;
}

}  // namespace dg
