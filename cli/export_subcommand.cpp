#include "cli/cli_failure.h"
#include "cli/cli_list.h"
#include "cli/record_output.h"
#include "cli/subcommands.h"

namespace dg {

namespace {

using RowAppender = void (*)(std::string&, const RecordView&);

RowAppender row_appender(const std::string& format) {
  if (format == "tsv") {
    return +[](std::string& text, const RecordView& record) {
      append_tsv_line(text, record.number, record.real_name, record.handle);
    };
  }
  return +[](std::string& text, const RecordView& record) {
    append_csv_row(text, record.number, record.real_name, record.handle);
  };
}

}  // namespace

int run_export(const Invocation& invocation, CliEnvironment& environment) {
  RowAppender append_row = row_appender(invocation.value_of("--format", "csv"));
  CliList list(environment, invocation.list_path);
  LineWriter output(environment.out);
  append_row(output.pending(), RecordView::of(kCsvHeader));
  // On a failure what is still pending is dropped: a short list's failed
  // export writes nothing, a long one's stops after whole rows.
  // Rows are made from the records where they lie in the read buffer.
  list.scan_views([&](const RecordView& record) {
    append_row(output.pending(), record);
    output.line_done();
    return true;
  });
  output.flush();
  return cli_status::kYes;
}

}  // namespace dg
