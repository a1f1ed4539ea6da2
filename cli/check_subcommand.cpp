#include "cli/cli_failure.h"
#include "cli/cli_list.h"
#include "cli/record_output.h"
#include "cli/subcommands.h"
#include "store/number_digits.h"

namespace dg {

int run_check(const Invocation& invocation, CliEnvironment& environment) {
  const std::string& typed = invocation.operands[0];
  const bool on_digits = invocation.has("--digits");
  // With --digits the same digits count, whatever else either number holds.
  const std::string digits = on_digits ? number_digits(typed) : std::string();
  if (on_digits && digits.empty()) throw trouble("check --digits: '" + typed + "' holds no digits");
  const bool quiet = invocation.has("--quiet");
  CliList list(environment, invocation.list_path);
  LineWriter output(environment.out);
  bool found = false;
  auto show_match = [&](const PhoneRecord& record) {
    found = true;
    if (quiet) return false;  // the answer is known
    append_tsv_line(output.pending(), record);
    output.line_done();
    return true;
  };
  try {
    // The records of other numbers are passed over where they lie in the
    // read buffer.
    list.scan_matching(on_digits ? RecordFilter::same_digits(digits) : RecordFilter::same_number(typed), show_match);
  } catch (const CliFailure&) {
    output.flush();  // the matches found before the failure are true ones
    throw;
  }
  output.flush();
  return found ? cli_status::kYes : cli_status::kNo;
}

}  // namespace dg
