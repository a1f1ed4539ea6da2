#include "cli/cli_failure.h"
#include "cli/cli_list.h"
#include "cli/record_output.h"
#include "cli/subcommands.h"

namespace dg {

namespace {

using RowAppender = void (*)(std::string&, const PhoneRecord&);

RowAppender row_appender(const std::string& format) {
  if (format == "tsv") return +[](std::string& text, const PhoneRecord& record) { append_tsv_line(text, record); };
  return +[](std::string& text, const PhoneRecord& record) { append_csv_row(text, record); };
}

}  // namespace

int run_export(const Invocation& invocation, CliEnvironment& environment) {
  RowAppender append_row = row_appender(invocation.value_of("--format", "csv"));
  CliList list(environment, invocation.list_path);
  LineWriter output(environment.out);
  append_row(output.pending(), kCsvHeader);
  // On a failure what is still pending is dropped: a short list's failed
  // export writes nothing, a long one's stops after whole rows.
  list.scan([&](const PhoneRecord& record) {
    append_row(output.pending(), record);
    output.line_done();
    return true;
  });
  output.flush();
  return cli_status::kYes;
}

}  // namespace dg
