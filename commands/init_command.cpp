#include "commands/init_command.h"

#include "commands/log_change.h"
#include "console/centred_band.h"
#include "console/keyboard.h"

namespace dg {

namespace {

constexpr std::string_view kTitle = "1400- Sysop Initialization -";
constexpr std::string_view kWarning = "2800WARNING - This will destroy any current data!";
constexpr std::string_view kQuestion = "0300Do you still wish to initialize?";
constexpr std::string_view kYesOrNo = "1404[Y]es or [N]o";
constexpr std::string_view kNamePrompt = "1404Input sysop's real name";
constexpr std::string_view kNameLabel = "1100Sysop Name  : ";
constexpr std::string_view kHandlePrompt = "1404Input sysop's handle";
constexpr std::string_view kHandleLabel = "1100Sysop Handle: ";
constexpr std::string_view kInitializing = "2500Initializing DGLIST.DAT file";
constexpr std::string_view kPleaseWait = "1404Please wait";
constexpr std::string_view kComplete = "0900Initialization Complete";

const PhoneNumberField kSysopNumberField{14, "1100Number      : ", 15, 3, 0};

bool operator_confirms(Console& console) {
  write_centred_at(console, 7, kTitle);
  write_centred_at(console, 12, kWarning);
  write_centred_at(console, 14, kQuestion);
  write_centred_at(console, kPromptRow, kYesOrNo);
  return read_choice(console, "YN") == 'Y';
}

// One labelled line of the sysop's details, typed in cyan.
std::string read_sysop_text(Console& console, int row, std::string_view prompt, std::string_view label) {
  write_centred_at(console, kPromptRow, prompt);
  console.move_cursor(row, 1);
  console.write_tagged(label);
  console.set_colour(3, 0);
  return read_line(console);
}

}  // namespace

void init_command(CommandContext& context) {
  Console& console = context.console;
  if (!operator_confirms(console)) return;
  // The list's records go at once, in one rename to an empty list (the old
  // one waits in DGLIST.BAK): a hang-up, a full disk or an Abort from here
  // leaves an empty list, never none. A list that cannot be replaced (a
  // read-only one, the sysop's protection) is kept, with its error.
  context.trap.run_step([&] { context.list.empty_keeping_backup(); });
  console.clear_row(12);
  console.clear_row(14);
  PhoneRecord sysop;
  sysop.real_name = read_sysop_text(console, 12, kNamePrompt, kNameLabel);
  sysop.handle = read_sysop_text(console, 13, kHandlePrompt, kHandleLabel);
  std::optional<std::string> number = read_phone_number(console, kSysopNumberField);
  if (!number) return;
  sysop.number = std::move(*number);
  write_centred_at(console, 17, kInitializing);
  write_centred_at(console, kPromptRow, kPleaseWait);
  // A close that fails once the record is on disk is no failure of the
  // Init: the record is stored (as the Add takes it).
  context.list.append_record(sysop, context.trap);
  log_change(context, "init", sysop);
  write_centred_at(console, 17, kComplete);
  wait_any_key(console);
}

}  // namespace dg
