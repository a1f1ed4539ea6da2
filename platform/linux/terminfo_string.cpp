#include "platform/linux/terminfo_string.h"

#include <curses.h>
#include <term.h>

#include <cstdint>

namespace dg {

std::string terminfo_string(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
  return value;
}

}  // namespace dg
