#pragma once
#include <string>
#include <string_view>

namespace dg {

struct Subcommand;

// The usage shown by --help (on standard output) and after a usage mistake
// (on standard error).
std::string_view usage_text();

// What `dialguard SUBCOMMAND --help` shows: the subcommand's usage line,
// its words and options from its entry, and the options every subcommand
// takes.
std::string subcommand_usage_text(const Subcommand& subcommand);

// "dialguard 0.1.0", for --version.
std::string_view version_text();

}  // namespace dg
