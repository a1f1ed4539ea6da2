/*
 * Builds the console, list, printer, ban file and change log around the terminal it is given, runs
 * the shell on them and turns the way the shell ends into an exit status. The parts are locals
 * that hold references and pointers to one another, so they are used only within this one call.
 */
#include "app/full_screen_run.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "commands/command_context.h"
#include "commands/lock_wait_notice.h"
#include "commands/printer_line.h"
#include "console/console.h"
#include "errors/error_trap.h"
#include "platform/linux/files/posix_file_system.h"
#include "platform/linux/printing/printer_factory.h"
#include "platform/linux/process/shell_command_interpreter.h"
#include "platform/program_exit.h"
#include "shell/command_loop.h"
#include "store/list/phone_list.h"

namespace dg {

int run_full_screen(const FullScreenWiring& wiring) {
  Console console(wiring.terminal, wiring.signals);
  PosixFileSystem files;
  PhoneList list(files);
  LockWaitNotice lock_wait_notice(console);
  list.set_lock_wait_watcher(&lock_wait_notice);
  ShellCommandInterpreter interpreter([&wiring] { wiring.terminal.release(); },
                                      [&wiring] { wiring.terminal.reclaim(); });
  ErrorTrap trap(console);
  std::unique_ptr<Printer> printer = make_printer_from_environment(&wiring.signals);
  printer->keep_off(list.path());
  PrinterLine printer_line(*printer, console);
  CommandContext context{console, trap, list, interpreter, printer_line};
  // A path from the command line wins; the variable is looked up only when there is none.
  const BanFile bans(files, wiring.bans_path ? wiring.bans_path : wiring.host.variable(kBansVariable));
  ChangeLog change_log(files, wiring.host);
  change_log.keep_off(list.path());
  // Both pointers must be set before run_dialguard, and their targets live until this function
  // returns.
  context.bans = &bans;
  context.change_log = &change_log;
  // Only a ProgramExit replaces this value; any other end of the shell keeps it.
  int status = exit_status::kUnhandledError;
  std::string failure;
  try {
    run_dialguard(context);
  } catch (const ProgramExit& exit) {
    status = exit.status();
  } catch (const std::exception& error) {
    failure = error.what();  // kept: the exception is gone after the handler
  }
  // Comes after the handlers, so a failure is told once the screen is no longer in use.
  wiring.terminal.shutdown(console.cells(), console.cursor_row(), console.cursor_column());
  if (failure.empty()) return status;
  if (wiring.report_failure) {
    wiring.report_failure("dialguard: " + failure);
  } else {
    std::fprintf(stderr, "dialguard: %s\n", failure.c_str());
  }
  return status;
}

}  // namespace dg
