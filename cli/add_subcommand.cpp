/*
 * Adds one record to the phone list and turns the outcome into an exit status. The record is built
 * and checked first, from the operands or from a drop file, then held against the bans, then
 * appended, so a refusal on the way returns or throws before the append. --force skips both the
 * ban check and the test for a record already there. The change log is written last, once the
 * append has returned.
 */
#include "cli/drop_file_caller.h"
#include "cli/subcommands.h"
#include "cli/ten_digits.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_messages.h"
#include "cli_run/cli_text.h"
#include "interchange/entry_rules.h"
#include "store/list/phone_list.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {

// The record as the list will hold it, from the operands or the drop file.
PhoneRecord record_to_add(const Invocation& invocation, CliEnvironment& environment, const CliText& text) {
  PhoneRecord record;
  if (takes_drop_file(invocation, "add")) {
    const DropFileCaller caller = drop_file_caller(invocation, environment, "add", DropFileNeeds::kNumberAndNames);
    // The drop file's number arrives as digits, so this path skips the conversion below and passes
    // record_refusal alone.
    record = {caller.digits, caller.real_name, caller.handle};
    if (auto refusal = record_refusal(record)) throw trouble("add: " + *refusal);
    return record;
  }
  PhoneRecord entered{invocation.operands[0], invocation.operands[1], invocation.operands[2]};
  if (invocation.has("--digits")) {
    std::string number;
    // The number goes into the list's form first, as ten_digits works on that form; entered_record
    // below then takes the ten digits as if they had been typed.
    if (auto why = entered_to_list(entered.number, text.encoding_for(entered.number), number))
      throw trouble("add: the number " + *why);
    entered.number = ten_digits(number, "add");
  }
  if (auto refusal = entered_record(entered, text.encoding_for(entered), record))
    throw trouble("add: " + *refusal);
  return record;
}

}  // namespace

int run_add(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  const PhoneRecord record = record_to_add(invocation, environment, text);
  CliList list(environment, invocation.list_path);
  if (invocation.has("--any-file")) list.write_to_any_file();
  if (!invocation.has("--force")) {
    CliBans bans(environment, invocation, list.path());
    if (auto ban = bans.ban_for(record.number)) {
      tell(environment.err, bans.banned_message(record.number, *ban) + "; add --force adds it anyway");
      return cli_status::kBanned;
    }
  }
  if (invocation.has("--force")) {
    list.require_existing();
    // Appended even when the same record is there already: a forced add can leave duplicates. The
    // other branch gets back the record that stands in the way, or nothing once it has appended.
    list.append(record);
  } else if (auto existing = list.append_unless_present(record)) {
    tell(environment.err, text.quoted(record.number) + " is already on the list (" +
                              text.quoted(existing->real_name) + ", " + text.quoted(existing->handle) +
                              "); add --force adds it anyway");
    return cli_status::kNothingDone;
  }
  CliChangeLog(environment, text.encoding()).record("add", as_read_back(record));
  if (auto warning = alteration_warning(record, text.err())) tell(environment.err, *warning);
  return cli_status::kDone;
}

}  // namespace dg
