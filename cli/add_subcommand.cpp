#include "cli/subcommands.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_text.h"
#include "interchange/entry_rules.h"

namespace dg {

namespace {

std::optional<PhoneRecord> first_with_number(CliList& list, const std::string& number) {
  std::optional<PhoneRecord> found;
  list.scan_matching(RecordFilter::same_number(read_back_form(number)), [&](const PhoneRecord& record) {
    found = record;
    return false;
  });
  return found;
}

}  // namespace

int run_add(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  PhoneRecord record;
  const PhoneRecord entered{invocation.operands[0], invocation.operands[1], invocation.operands[2]};
  if (auto refusal = entered_record(entered, text.encoding, record)) throw trouble("add: " + *refusal);
  CliList list(environment, invocation.list_path);
  if (!invocation.has("--force")) {
    CliBans bans(environment, invocation, list.path());
    if (auto ban = bans.ban_for(record.number)) {
      environment.err << "dialguard: " << bans.banned_message(record.number, *ban)
                      << "; add --force adds it anyway\n";
      return cli_status::kBanned;
    }
  }
  if (invocation.has("--force")) {
    list.require_existing();
  } else {
    // One exclusive lock over the duplicate scan and the append: two nodes
    // adding the same number at once cannot both find it missing.
    list.hold_exclusive_lock();
    list.make_end_whole();  // else the scan would stop at a part of a record
    if (auto existing = first_with_number(list, record.number)) {
      environment.err << "dialguard: " << text.quoted(record.number) << " is already on the list ("
                      << text.quoted(existing->real_name) << ", " << text.quoted(existing->handle)
                      << "); add --force adds it anyway\n";
      return cli_status::kNothingDone;
    }
  }
  list.append(record);
  CliChangeLog(environment).record("add", record);
  if (auto warning = alteration_warning(record)) environment.err << "dialguard: " << *warning << '\n';
  return cli_status::kDone;
}

}  // namespace dg
