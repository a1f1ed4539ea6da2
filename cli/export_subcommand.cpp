#include "cli/subcommands.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_text.h"
#include "interchange/record_output.h"

namespace dg {

int run_export(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  if (invocation.has("--bom") && text.encoding == TextEncoding::kCp437) {
    throw usage_failure("export --bom marks UTF-8, not --encoding cp437");
  }
  const RecordFormat format = *record_format_named(invocation.value_of("--format", "csv"));
  // JSON text never begins with one (RFC 8259): its readers refuse it.
  if (invocation.has("--bom") && format == RecordFormat::kJson) {
    throw usage_failure("export --bom is for CSV and TSV, not --format json");
  }
  CliList list(environment, invocation.list_path);
  RecordOutput output(environment.out, format, text.out);
  if (invocation.has("--bom")) output.byte_order_mark();
  output.header();
  // On a failure what is still pending is dropped: a short list's failed
  // export writes nothing, a long one's stops after whole rows. Rows are
  // made from the records where they lie in the read buffer, plain CSV
  // straight from its bytes.
  list.scan_bytes(
      [&](std::string_view bytes) {
        const auto [at, records] = output.write_plain_bytes(bytes);
        return CliList::BytesTaken{at, records};
      },
      [&](std::span<const RecordView> records) {
        output.write_buffered(records);
        return true;
      },
      [&](const RecordView& record) {
        output.write(record);
        return true;
      });
  output.flush();
  return cli_status::kDone;
}

}  // namespace dg
