#pragma once
#include <string_view>

namespace dg {

// The usage shown by --help (on standard output) and after a usage mistake
// (on standard error).
std::string_view usage_text();

// "dialguard 0.1.0", for --version.
std::string_view version_text();

}  // namespace dg
