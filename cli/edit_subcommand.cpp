#include <optional>

#include "cli/cli_bans.h"
#include "cli/cli_change_log.h"
#include "cli/cli_failure.h"
#include "cli/cli_list.h"
#include "cli/cli_rewrite.h"
#include "cli/entry_rules.h"
#include "cli/record_output.h"
#include "cli/subcommands.h"
#include "store/number_digits.h"

namespace dg {

namespace {

struct NewTexts {
  std::optional<std::string> number;
  std::optional<std::string> real_name;
  std::optional<std::string> handle;

  PhoneRecord applied_to(PhoneRecord record) const {
    if (number) record.number = *number;
    if (real_name) record.real_name = *real_name;
    if (handle) record.handle = *handle;
    return record;
  }
};

std::optional<std::string> value_given(const Invocation& invocation, const std::string& option) {
  if (invocation.values.count(option) == 0) return std::nullopt;
  return invocation.value_of(option);
}

// The texts given, held to add's rules; the fields not given keep what the
// list holds, whatever it is.
NewTexts new_texts(const Invocation& invocation) {
  NewTexts texts{value_given(invocation, "--number"), value_given(invocation, "--real-name"),
                 value_given(invocation, "--handle")};
  if (!texts.number && !texts.real_name && !texts.handle) {
    throw usage_failure("edit needs --number, --real-name or --handle");
  }
  const PhoneRecord probe = texts.applied_to({"0000000000", "", ""});
  if (auto refusal = record_refusal(probe)) throw trouble("edit: " + *refusal);
  return texts;
}

void refuse_banned_number(CliEnvironment& environment, const Invocation& invocation, const CliList& list,
                          const NewTexts& texts) {
  if (!texts.number || invocation.has("--force")) return;
  CliBans bans(environment, invocation, list.path());
  if (auto ban = bans.ban_for(*texts.number)) {
    throw CliFailure("dialguard: " + bans.banned_message(*texts.number, *ban) + "; edit --force stores it anyway",
                     cli_status::kBanned);
  }
}

}  // namespace

int run_edit(const Invocation& invocation, CliEnvironment& environment) {
  const std::string& number = invocation.operands[0];
  const NewTexts texts = new_texts(invocation);
  CliList list(environment, invocation.list_path);
  refuse_banned_number(environment, invocation, list, texts);
  const auto decide = [&](const PhoneRecord& record) {
    if (record.number != number) return RecordFate{};
    return RecordFate{RecordFate::Kind::kReplace, texts.applied_to(record)};
  };
  const auto approve = [&](const std::vector<RecordChange>& changes) {
    if (changes.size() > 1 && !invocation.has("--all")) {
      throw trouble("edit: " + std::to_string(changes.size()) + " records hold " + number +
                    "; nothing was changed (edit --all changes every one)");
    }
  };
  const std::vector<RecordChange> changed = rewrite_cli_list(environment, list, decide, approve, true);
  LineWriter output(environment.out);
  CliChangeLog log(environment);
  for (const RecordChange& change : changed) {
    const PhoneRecord& after = change.fate.replacement;
    append_tsv_line(output.pending(), after);
    output.line_done();
    log.record("edit", {after.number, after.real_name, after.handle, change.before.number,
                        change.before.real_name, change.before.handle});
  }
  output.flush();
  if (changed.empty()) return cli_status::kNo;
  if (auto warning = alteration_warning(texts.applied_to({"0000000000", "", ""}))) {
    environment.err << "dialguard: " << *warning << '\n';
  }
  return cli_status::kYes;
}

}  // namespace dg
