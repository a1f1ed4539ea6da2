#include "cli/doctor_setup.h"

namespace dg {

std::optional<std::string> DoctorContext::variable(const std::string& name) const {
  if (environment.host == nullptr) return std::nullopt;
  return environment.host->variable(name);
}

// A --list given on the command line is given to the mends too; one from
// DIALGUARD_LIST is there for them already.
std::string DoctorContext::dialguard() const {
  const bool from_command_line = invocation.list_path && invocation.list_path != environment.list_from_environment;
  return from_command_line ? "dialguard --list " + shell_word(*invocation.list_path) : "dialguard";
}

}  // namespace dg
