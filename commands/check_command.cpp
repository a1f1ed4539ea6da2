#include "commands/check_command.h"

#include <optional>
#include <string>

#include "commands/ban_warning.h"
#include "commands/list_search.h"
#include "commands/list_steps.h"
#include "commands/match_display.h"
#include "console/keyboard.h"
#include "store/list/stored_form.h"

namespace dg {

namespace {

constexpr std::string_view kNumberFound = "2900Number found";

const PhoneNumberField kCheckNumberField{7, "1500Number: ", 9, 9, 0};

// Shows one record carrying the number; true when the operator continues.
bool operator_continues_after(Console& console, const PhoneRecord& record) {
  return operator_continues_after_match(console, kNumberFound,
                                        {{kRealNameLabel, record.real_name}, {kHandleLabel, record.handle}});
}

}  // namespace

void check_command(CommandContext& context) {
  const std::optional<std::string> number = read_phone_number(context.console, kCheckNumberField);
  if (!number) return;
  BanWarning(context).warn_if_banned(*number);  // the warning stays up through the scan
  // Only a record carrying the number is copied out of the list.
  search_list(context, RecordFilter::same_number(read_back_form(*number)), operator_continues_after);
}

}  // namespace dg
