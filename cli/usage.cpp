/*
 * Builds the --help texts from the subcommand table, so a new entry appears in them without a
 * change here. Each entry gives a usage line and a block of indented help; usage_text() joins
 * those of the whole table, while subcommand_usage_text() uses one entry. Both add the common
 * options, and help_entry() keeps the words of every block in one column.
 */
#include "cli/usage.h"

#include <string>

#include "cli/subcommands.h"

#ifndef DIALGUARD_VERSION
// A build that defines this must give a string literal, since version_text() joins it to its
// neighbours at compile time.
#define DIALGUARD_VERSION "0.0.0"
#endif

namespace dg {

namespace {

constexpr std::size_t kHelpColumn = 15;  // the words of each --help line start after 15 columns

// The short name stands in for the long one where there is one. Choices replace the value's name:
// "--format", "FORMAT" and the choices "tsv csv" give "[--format tsv|csv]".
std::string option_in_usage(const OptionSpec& option) {
  std::string shown(option.short_name.empty() ? option.name : option.short_name);
  if (!option.value_name.empty()) {
    std::string value(option.value_name);
    if (!option.choices.empty()) {
      value = option.choices;
      for (char& c : value) c = c == ' ' ? '|' : c;
    }
    shown += " " + value;
  }
  return "[" + shown + "]";
}

// The seven leading blanks are the width of "Usage: ", so the lines align under the first;
// subcommand_usage_text() counts on at least six of them.
std::string usage_line(const Subcommand& subcommand) {
  std::string line = "       dialguard [--list PATH] " + std::string(subcommand.name);
  for (const OptionSpec& option : subcommand.options) {
    if (!option.takes_the_rest) line += " " + option_in_usage(option);
  }
  if (!subcommand.operands.empty()) line += " " + std::string(subcommand.operands);
  // What takes the rest of the line can only come last.
  for (const OptionSpec& option : subcommand.options) {
    if (option.takes_the_rest) line += " " + option_in_usage(option);
  }
  return line + "\n";
}

// "  name         words", continuation lines indented to the words; a name
// too long for its column has the words start on the next line.
std::string help_entry(std::string_view indent, std::string_view name, std::string_view words) {
  std::string entry(indent);
  entry += name;
  // At least two blanks part a name from its words: "  --list PATH" is 13 columns and gets two,
  // while an entry of 14 columns moves its words to the next line.
  if (entry.size() + 1 >= kHelpColumn) {
    entry += '\n';
    entry += std::string(kHelpColumn, ' ');
  } else {
    entry += std::string(kHelpColumn - entry.size(), ' ');
  }
  for (char c : words) {
    entry += c;
    if (c == '\n') entry += std::string(kHelpColumn, ' ');
  }
  return entry + "\n";
}

// The options every subcommand takes, before it or after it.
std::string common_option_entries() {
  std::string text =
      help_entry("  ", "--list PATH",
                 "the phone list file (default: $DIALGUARD_LIST, else\nDGLIST.DAT here, any letter case)");
  text += help_entry("  ", "--bans PATH",
                     "the ban file (default: $DIALGUARD_BANS, else DGBANS.DAT\nbeside the list, any letter case)");
  for (const OptionSpec& option : common_options()) {
    text += help_entry("  ", std::string(option.name) + " E", option.help);
  }
  return text + help_entry("  ", "--",
                           "ends the options: an operand after it may begin with '-'\n"
                           "(dialguard add -- 5550101234 -Ann- Quill)");
}

// Options are indented by four, so a name of up to 9 characters shares a line with its words.
// Values are left to the usage line, except for an option that takes the rest.
std::string subcommand_entry(const Subcommand& subcommand) {
  std::string text = help_entry("  ", subcommand.name, subcommand.help);
  for (const OptionSpec& option : subcommand.options) {
    std::string shown(option.short_name.empty() ? option.name : option.short_name);
    if (option.takes_the_rest) shown += " " + std::string(option.value_name);
    text += help_entry("    ", shown, option.help);
  }
  return text;
}

std::string make_usage_text() {
  std::string text = "Usage: dialguard                  the full-screen program\n";
  for (const Subcommand& subcommand : subcommand_table()) text += usage_line(subcommand);
  text += "       dialguard --help | --version\n\n";
  text += common_option_entries();
  for (const Subcommand& subcommand : subcommand_table()) text += subcommand_entry(subcommand);
  text += "\nStatus 2 on any error. A lock held by another process is waited for 5 seconds.\n";
  text += "DIALGUARD_LOG=FILE (or syslog) logs every change; DIALGUARD_NODE names the node.\n";
  text += "See dialguard(1).\n";
  return text;
}

}  // namespace

std::string_view usage_text() {
  // Built at the first call and kept, because the returned view points into it.
  static const std::string text = make_usage_text();
  return text;
}

std::string subcommand_usage_text(const Subcommand& subcommand) {
  // "Usage:" takes the place of the first six of the line's seven blanks, which leaves one before
  // "dialguard".
  std::string text = "Usage:" + usage_line(subcommand).substr(6) + "\n";
  text += subcommand_entry(subcommand);
  text += "\nOptions of every command (before or after it):\n";
  text += common_option_entries();
  return text + "\nStatus 2 on any error. All commands: dialguard --help. See dialguard(1).\n";
}

std::string_view version_text() { return "dialguard " DIALGUARD_VERSION "\n"; }

}  // namespace dg
