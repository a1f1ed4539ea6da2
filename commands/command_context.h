#pragma once
// What every command works with: the screen, the error trap, the phone
// list, the command interpreter and the printer line; the ban file and the
// change log where they are set up.
#include "console/console.h"
#include "errors/error_trap.h"
#include "platform/command_interpreter.h"
#include "store/bans/ban_file.h"
#include "store/list/change_log.h"
#include "store/list/phone_list.h"

namespace dg {

class PrinterLine;

struct CommandContext {
  Console& console;
  ErrorTrap& trap;
  PhoneList& list;
  CommandInterpreter& interpreter;
  PrinterLine& printer;
  // The ban file that Check and Add consult, and the log of changes; none:
  // no bans, no log.
  const BanFile* bans = nullptr;
  ChangeLog* change_log = nullptr;
};

}  // namespace dg
