#include <sstream>

#include "cli/doctor_setup.h"
#include "cli/subcommands.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_text.h"
#include "interchange/echoed_text.h"

namespace dg {

// Reads the setup as it stands, changing nothing: the list and its folder,
// the ban file, the settings, the terminal and a drop file if one is
// named. Status 0 when nothing needs mending, 1 when something does.
int run_doctor(const Invocation& invocation, CliEnvironment& environment) {
  if (environment.system_facts == nullptr) throw usage_failure("doctor cannot read this system");
  DoctorReport report;
  const CliList list(environment, invocation.list_path);
  const std::string list_path = list.path();
  DoctorContext context{environment, *environment.system_facts,
                        report,      invocation,
                        list_path,   environment.files.link_target(list_path)};
  inspect_list(context);
  inspect_ban_file(context);
  inspect_settings(context);
  inspect_terminal(context);
  inspect_drop_file(context);
  // Names and settings come from outside: shown safely, as messages show them.
  std::ostringstream written;
  const bool something_to_mend = report.write(written);
  environment.out << echoed(written.str(), cli_text(invocation, environment).out());
  return something_to_mend ? cli_status::kSomethingToMend : cli_status::kDone;
}

}  // namespace dg
