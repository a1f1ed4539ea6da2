/*
 * Removes the records holding one number and prints them. The number is settled first, either as
 * text in the list's stored form or as digits alone. The decide callback then gives
 * rewrite_cli_list a fate for each record, and the changes that come back drive the output, the
 * log and the exit status. A dry run takes the same path, but neither writes nor logs.
 */
#include "base/number_digits.h"
#include "cli/drop_file_caller.h"
#include "cli/record_pick.h"
#include "cli/subcommands.h"
#include "cli/unheld_number.h"
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_messages.h"
#include "cli_run/cli_rewrite.h"
#include "cli_run/cli_text.h"
#include "interchange/record_output.h"
#include "store/list/phone_list.h"
#include "store/list/stored_form.h"

namespace dg {

int run_remove(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  std::string typed;   // in the list's bytes, as check has it
  std::string digits;  // compared on digits alone: --digits, and a drop file's number
  if (takes_drop_file(invocation, "remove")) {
    // typed stays empty on this path; the code that needs it runs only when on_digits is false.
    digits = drop_file_caller(invocation, environment, "remove", DropFileNeeds::kNumber).digits;
  } else {
    if (auto why = entered_to_list(invocation.operands[0], text.encoding_for(invocation.operands[0]), typed))
      throw trouble("remove: the number " + *why);
    typed = read_back_form(typed);  // as check compares it
    if (invocation.has("--digits")) {
      digits = number_digits(typed);
      // Empty digits would make on_digits false below, and --digits would quietly turn into a
      // comparison of the whole text.
      if (digits.empty()) throw trouble("remove --digits: the number holds no digits");
    }
  }
  const bool on_digits = !digits.empty();
  const RecordPick pick(invocation, text, "remove", "--handle", "--real-name");
  const bool dry_run = invocation.has("--dry-run");
  CliList list(environment, invocation.list_path);
  // A number no record can hold as written is said to be so.
  UnheldNumber unheld(on_digits ? std::string_view() : std::string_view(typed));
  const auto decide = [&](const PhoneRecord& record) {
    const bool matches = on_digits ? same_digits(record.number, digits) : record.number == typed;
    // A near miss: the text differs but the digits agree, as with 555-010-1234 typed and
    // 5550101234 stored. It is only noted for the closing message; the record is not removed for
    // it.
    if (!matches && !unheld.digits().empty() && same_digits(record.number, unheld.digits()) &&
        pick.accepts(record))
      unheld.saw_same_digits();
    return matches && pick.accepts(record) ? RecordFate{RecordFate::Kind::kRemove, {}} : RecordFate{};
  };
  const std::vector<RecordChange> removed = rewrite_cli_list(
      environment, list, decide, [](const std::vector<RecordChange>&) {},
      dry_run ? RewriteRun::kDryRun : RewriteRun::kWrite);
  RecordOutput output(environment.out, RecordFormat::kTsv, text.out());
  CliChangeLog log(environment, text.encoding());
  // Reached only once the rewrite has returned, so one that throws leaves nothing printed or
  // logged here as removed.
  for (const RecordChange& change : removed) {
    output.write(change.before);
    if (!dry_run) log.record("remove", change.before);
  }
  output.flush();
  if (removed.empty() && !on_digits) {
    // A writer that changed nothing says so, as rm does of a file not there.
    tell(environment.err, unheld.note("remove", text.quoted(typed))
                              .value_or("remove: no record holds '" + text.quoted(typed) + "'" +
                                        (pick.picks_some() ? " with that handle and real name" : "")));
  }
  // A dry run that finds records also gives kDone, so its status tells what a real run would find.
  return removed.empty() ? cli_status::kNothingDone : cli_status::kDone;
}

}  // namespace dg
