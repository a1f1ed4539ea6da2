#include <optional>

#include "base/number_digits.h"
#include "cli/record_pick.h"
#include "cli/subcommands.h"
#include "cli/ten_digits.h"
#include "cli/unheld_number.h"
#include "cli_run/cli_bans.h"
#include "cli_run/cli_change_log.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_list.h"
#include "cli_run/cli_messages.h"
#include "cli_run/cli_rewrite.h"
#include "cli_run/cli_text.h"
#include "interchange/entry_rules.h"
#include "interchange/record_output.h"
#include "store/list/phone_list.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {

// An unset field means the record keeps its own text; a set one replaces it, even when it is
// empty.
struct NewTexts {
  std::optional<std::string> number;
  std::optional<std::string> real_name;
  std::optional<std::string> handle;

  // Works on a copy, so the caller still has the record as it was.
  PhoneRecord applied_to(PhoneRecord record) const {
    if (number) record.number = *number;
    if (real_name) record.real_name = *real_name;
    if (handle) record.handle = *handle;
    return record;
  }
};

// Keeps an option given with an empty value apart from one not given, which value_of() alone would
// not.
std::optional<std::string> value_given(const Invocation& invocation, const std::string& option) {
  if (invocation.values.count(option) == 0) return std::nullopt;
  return invocation.value_of(option);
}

// The texts given, held to add's rules and in the list's bytes; the fields
// not given keep what the list holds, whatever it is.
NewTexts new_texts(const Invocation& invocation, const CliText& text) {
  NewTexts texts{value_given(invocation, "--number"), value_given(invocation, "--real-name"),
                 value_given(invocation, "--handle")};
  if (!texts.number && !texts.real_name && !texts.handle) {
    throw usage_failure("edit needs --number, --real-name or --handle");
  }
  if (texts.number && invocation.has("--digits")) {
    std::string number;
    if (auto why = entered_to_list(*texts.number, text.encoding_for(*texts.number), number))
      throw trouble("edit: the number " + *why);
    texts.number = ten_digits(number, "edit");
  }
  PhoneRecord stored;
  const PhoneRecord given = texts.applied_to({"0000000000", "", ""});
  if (auto refusal = entered_record(given, text.encoding_for(given), stored)) {
    throw trouble("edit: " + *refusal);
  }
  if (texts.number) texts.number = stored.number;
  if (texts.real_name) texts.real_name = stored.real_name;
  if (texts.handle) texts.handle = stored.handle;
  return texts;
}

void refuse_banned_number(CliEnvironment& environment, const Invocation& invocation, const CliList& list,
                          const NewTexts& texts) {
  // An edit that leaves the number alone is not held to the ban file, so a banned caller's names
  // can still be corrected.
  if (!texts.number || invocation.has("--force")) return;
  CliBans bans(environment, invocation, list.path());
  if (auto ban = bans.ban_for(*texts.number)) {
    throw CliFailure(message(bans.banned_message(*texts.number, *ban) + "; edit --force stores it anyway"),
                     cli_status::kBanned);
  }
}

// A new number that another record holds already makes two records of one
// number, which edit refuses as add does.
class DuplicateWatch {
 public:
  // Compared in the form the list gives back, as the records seen are. It stays empty when no new
  // number was given, and see_kept() then looks for no holder.
  explicit DuplicateWatch(const NewTexts& texts)
      : new_number_(texts.number ? read_back_form(*texts.number) : "") {}
  // Sees each record the edit leaves as it is.
  void see_kept(const PhoneRecord& record) {
    // Keeps the first holder only, which is the one the message names.
    if (!new_number_.empty() && !holder_ && record.number == new_number_) holder_ = record;
  }
  // Sees each record the edit changes: one that holds the new number now
  // makes no new duplicate.
  void see_changed(const PhoneRecord& record) {
    // Say two records hold 5550101234 and one of them is picked by handle and given --number
    // 5550101234: the other is a holder, but the pair existed before, so refuse() lets the edit
    // through.
    if (record.number == new_number_) changes_own_number_ = true;
  }
  // Meaningful only once every record has been seen, since a holder may stand before or after the
  // record being changed.
  void refuse(const CliText& text) const {
    if (!holder_ || changes_own_number_) return;
    throw CliFailure(message("edit: " + text.quoted(new_number_) + " is already on the list (" +
                             text.quoted(holder_->real_name) + ", " + text.quoted(holder_->handle) +
                             "); nothing was changed (edit --force stores it anyway)"),
                     cli_status::kNothingDone);
  }

 private:
  std::string new_number_;
  std::optional<PhoneRecord> holder_;
  bool changes_own_number_ = false;
};

}  // namespace

int run_edit(const Invocation& invocation, CliEnvironment& environment) {
  const CliText text = cli_text(invocation, environment);
  std::string number;  // in the list's bytes
  if (auto why = entered_to_list(invocation.operands[0], text.encoding_for(invocation.operands[0]), number))
    throw trouble("edit: the number " + *why);
  number = read_back_form(number);  // as check compares it
  const bool on_digits = invocation.has("--digits");
  const std::string digits = on_digits ? number_digits(number) : std::string();
  if (on_digits && digits.empty()) throw trouble("edit --digits: the number holds no digits");
  const NewTexts texts = new_texts(invocation, text);
  const RecordPick pick(invocation, text, "edit", "--old-handle", "--old-real-name");
  CliList list(environment, invocation.list_path);
  refuse_banned_number(environment, invocation, list, texts);
  DuplicateWatch duplicates(texts);
  // A number no record can hold as written is said to be so.
  UnheldNumber unheld(on_digits ? std::string_view() : std::string_view(number));
  const auto decide = [&](const PhoneRecord& record) {
    const bool holds = on_digits ? same_digits(record.number, digits) : record.number == number;
    if (!holds && !unheld.digits().empty() && same_digits(record.number, unheld.digits()) && pick.accepts(record))
      unheld.saw_same_digits();
    if (!holds || !pick.accepts(record)) {
      duplicates.see_kept(record);
      return RecordFate{};
    }
    duplicates.see_changed(record);
    return RecordFate{RecordFate::Kind::kReplace, texts.applied_to(record)};
  };
  const auto approve = [&](const std::vector<RecordChange>& changes) {
    if (changes.size() > 1 && !invocation.has("--all")) {
      throw trouble("edit: " + std::to_string(changes.size()) + " records hold " + text.quoted(number) +
                    (pick.picks_some() ? " with that handle and real name" : "") +
                    "; nothing was changed (edit --all changes every one)");
    }
    if (!changes.empty() && !invocation.has("--force")) duplicates.refuse(text);
  };
  const std::vector<RecordChange> changed =
      rewrite_cli_list(environment, list, decide, approve, RewriteRun::kWrite);
  RecordOutput output(environment.out, RecordFormat::kTsv, text.out());
  CliChangeLog log(environment, text.encoding());
  for (const RecordChange& change : changed) {
    // As the list gives it back now (a text it cannot hold as given, in
    // the nearest form it can).
    const PhoneRecord after = as_read_back(change.fate.replacement);
    output.write(after);
    log.record("edit", {after.number, after.real_name, after.handle, change.before.number, change.before.real_name,
                        change.before.handle});
  }
  output.flush();
  if (changed.empty()) {
    if (!on_digits) {
      tell(environment.err,
           unheld.note("edit", text.quoted(number))
               .value_or("edit: no record holds '" + text.quoted(number) + "'" +
                         (pick.picks_some() ? " with that handle and real name" : "") + "; nothing was changed"));
    }
    return cli_status::kNothingDone;
  }
  if (auto warning = alteration_warning(texts.applied_to({"0000000000", "", ""}), text.err())) {
    tell(environment.err, *warning);
  }
  return cli_status::kDone;
}

}  // namespace dg
