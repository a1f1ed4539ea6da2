#pragma once
// What every command works with: the screen, the error trap, the phone
// list, the command interpreter and the printer line.
#include "console/console.h"
#include "errors/error_trap.h"
#include "platform/command_interpreter.h"
#include "store/phone_list.h"

namespace dg {

class PrinterLine;

struct CommandContext {
  Console& console;
  ErrorTrap& trap;
  PhoneList& list;
  CommandInterpreter& interpreter;
  PrinterLine& printer;
};

}  // namespace dg
