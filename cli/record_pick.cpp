/*
 * Turns the two filter texts of a command line into the list's stored form once, when the pick is
 * built, and then tests each record against them.
 */
#include "cli/record_pick.h"

#include "base/code_page_case.h"
#include "cli_run/cli_failure.h"
#include "store/list/phone_list.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {

// Gives nullopt only when the option is absent. A text that was given but comes out empty is still
// a filter.
std::optional<std::string> picked_text(const Invocation& invocation, const CliText& text,
                                       std::string_view subcommand, const std::string& option,
                                       std::string_view field) {
  if (invocation.values.count(option) == 0) return std::nullopt;
  std::string in_list;
  const std::string given = invocation.value_of(option);
  if (auto why = entered_to_list(given, text.encoding_for(given), in_list)) {
    throw trouble(std::string(subcommand) + ": the " + std::string(field) + " " + *why);
  }
  return read_back_form(in_list);  // as a record stored from it reads back
}

}  // namespace

RecordPick::RecordPick(const Invocation& invocation, const CliText& text, std::string_view subcommand,
                       const std::string& handle_option, const std::string& real_name_option)
    : handle_(picked_text(invocation, text, subcommand, handle_option, "handle")),
      real_name_(picked_text(invocation, text, subcommand, real_name_option, "real name")) {}

bool RecordPick::accepts(const PhoneRecord& record) const {
  // An absent filter passes every record; when both are given, both have to match, so a right
  // handle with another real name is turned down.
  if (handle_ && !same_ignoring_code_page_case(record.handle, *handle_)) return false;
  return !real_name_ || same_ignoring_code_page_case(record.real_name, *real_name_);
}

}  // namespace dg
