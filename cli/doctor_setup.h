#pragma once
// The parts of the setup `dialguard doctor` reads, each adding what it read
// and what it found to the report: the list and its folder (who may write
// them, the lock file, leftovers of rewrites), the ban file, the settings
// (DIALGUARD_LOG, DIALGUARD_PRINTER and the print queue, the time-outs),
// the terminal, and a drop file. None raises: a part that cannot be read
// is a finding.
#include <optional>
#include <string>

#include "cli/doctor_report.h"
#include "cli_run/cli_environment.h"
#include "cli_run/invocation.h"
#include "platform/system_facts.h"

namespace dg {

struct DoctorContext {
  CliEnvironment& environment;
  SystemFacts& facts;
  DoctorReport& report;
  const Invocation& invocation;
  // The list (as --list or DIALGUARD_LIST names it, else DGLIST.DAT here)
  // and the file it leads to through symbolic links.
  std::string list_path;
  std::string list_file;
  // A setting's value; nothing when unset.
  std::optional<std::string> variable(const std::string& name) const;
  // "dialguard" with the --list the doctor was given, for mends.
  std::string dialguard() const;
};

void inspect_list(DoctorContext& context);
void inspect_ban_file(DoctorContext& context);
void inspect_settings(DoctorContext& context);
void inspect_terminal(DoctorContext& context);
void inspect_drop_file(DoctorContext& context);

}  // namespace dg
