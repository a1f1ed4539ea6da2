#include <optional>

#include "base/number_digits.h"
#include "cli/drop_file_caller.h"
#include "cli/subcommands.h"
#include "cli/unheld_number.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_messages.h"
#include "cli_run/cli_text.h"
#include "interchange/entry_rules.h"
#include "interchange/record_output.h"
#include "store/list/stored_form.h"

namespace dg {

int run_check(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  // The number is looked for as the list holds it: in the list's bytes.
  std::string typed;
  std::string digits;          // with --digits the same digits count, whatever else either number holds
  std::string also_banned_as;  // a drop file's number is banned as its digits or as written
  if (takes_drop_file(invocation, "check")) {
    const DropFileCaller caller = drop_file_caller(invocation, environment, "check", DropFileNeeds::kNumber);
    typed = caller.digits;
    digits = caller.digits;
    also_banned_as = caller.number;
  } else {
    const std::string& entered = invocation.operands[0];
    if (auto why = entered_to_list(entered, text.encoding_for(entered), typed))
      throw trouble("check: the number " + *why);
    if (invocation.has("--digits")) {
      digits = number_digits(typed);
      if (digits.empty()) throw trouble("check --digits: the number holds no digits");
    }
  }
  const bool on_digits = !digits.empty();
  const bool quiet = invocation.has("--quiet");
  CliList list(environment, invocation.list_path);
  const RecordFormat format = *record_format_named(invocation.value_of("--format", "tsv"));
  // Made for the first line out, as its form may ask the locale.
  std::optional<RecordOutput> output;
  auto records_out = [&]() -> RecordOutput& {
    if (!output) output.emplace(environment.out, format, text.out());
    return *output;
  };
  auto flush = [&] {
    if (output) output->flush();
  };
  if (format == RecordFormat::kCsv && !quiet) records_out().header();
  bool found = false;
  const std::string compared = read_back_form(typed);
  // Typed with punctuation: the records with its digits are looked at too,
  // to say so when only they hold it.
  UnheldNumber unheld(on_digits ? std::string_view() : std::string_view(compared));
  auto show_match = [&](const PhoneRecord& record) {
    if (!on_digits && record.number != compared) {
      unheld.saw_same_digits();
      return true;
    }
    found = true;
    if (quiet) return false;  // the answer is known
    records_out().write(record);
    return true;
  };
  try {
    // The records of other numbers are passed over where they lie in the
    // read buffer.
    list.scan_matching(on_digits                  ? RecordFilter::same_digits(digits)
                       : unheld.looks_at_digits() ? RecordFilter::same_digits(unheld.digits())
                                                  : RecordFilter::same_number(compared),
                       show_match);
  } catch (const CliFailure&) {
    flush();  // the matches found before the failure are true ones
    throw;
  }
  flush();
  // The ban is told once the list has been read: its records come out as
  // ever, and a list that cannot be read fails the check first.
  CliBans bans(environment, invocation, list.path());
  for (const std::string& number : {typed, also_banned_as}) {
    if (number.empty()) continue;
    if (const std::optional<BanLine> ban = bans.ban_for(number)) {
      if (!quiet) tell(environment.err, bans.banned_message(number, *ban));
      return cli_status::kBanned;
    }
  }
  if (!found && !quiet && !on_digits && unheld.has_note()) {
    tell(environment.err, unheld.note("check", text.quoted(typed)).value_or(""));
  }
  return found ? cli_status::kFound : cli_status::kNotFound;
}

}  // namespace dg
