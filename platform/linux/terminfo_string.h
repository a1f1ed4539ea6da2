#pragma once
// A string capability of the terminal whose terminfo entry is loaded (by
// setupterm or curses).
#include <string>

namespace dg {

// The capability's value as terminfo holds it (delays such as "$<2>"
// included), or "" when the entry lacks it.
std::string terminfo_string(const char* name);

}  // namespace dg
