#include "cli/subcommands.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_text.h"
#include "interchange/record_output.h"
#include "store/list/record_filter.h"

namespace dg {

// The full-screen Find's rule (store/list/record_filter.h), every record it
// finds printed as check prints its matches.
int run_find(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  std::string typed;  // in the list's bytes, as names and handles are compared there
  if (auto why = entered_to_list(invocation.operands[0], text.encoding_for(invocation.operands[0]), typed))
    throw trouble("find: the text " + *why);
  if (typed.empty()) throw usage_failure("find needs a TEXT to look for");
  CliList list(environment, invocation.list_path);
  const RecordFormat format = *record_format_named(invocation.value_of("--format", "tsv"));
  RecordOutput output(environment.out, format, text.out());
  if (format == RecordFormat::kCsv) output.header();
  bool found = false;
  try {
    list.scan_matching(RecordFilter::find(typed), [&](const PhoneRecord& record) {
      found = true;
      output.write(record);
      return true;
    });
  } catch (const CliFailure&) {
    output.flush();  // the records found before the failure are true ones
    throw;
  }
  output.flush();
  return found ? cli_status::kFound : cli_status::kNotFound;
}

}  // namespace dg
