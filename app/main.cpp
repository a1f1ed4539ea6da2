// Wires the Linux platform into the shell and runs it.
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/command_line_main.h"
#include "commands/command_context.h"
#include "commands/lock_wait_notice.h"
#include "commands/printer_line.h"
#include "console/console.h"
#include "errors/error_trap.h"
#include "platform/linux/ncurses_terminal.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/posix_host.h"
#include "platform/linux/posix_stop_signals.h"
#include "platform/linux/printer_factory.h"
#include "platform/linux/shell_command_interpreter.h"
#include "platform/linux/terminal_size.h"
#include "platform/linux/terminal_type.h"
#include "platform/program_exit.h"
#include "platform/raised_error.h"
#include "shell/command_loop.h"
#include "store/phone_list.h"

namespace dg {
namespace {

int run(NcursesTerminal& terminal, StopSignals& signals) {
  Console console(terminal, signals);
  PosixFileSystem files;
  PhoneList list(files);
  LockWaitNotice lock_wait_notice(console);
  list.set_lock_wait_watcher(&lock_wait_notice);
  ShellCommandInterpreter interpreter(
      files, [&terminal] { terminal.release(); }, [&terminal] { terminal.reclaim(); });
  ErrorTrap trap(console);
  std::unique_ptr<Printer> printer = make_printer_from_environment(&signals);
  PrinterLine printer_line(*printer, console);
  CommandContext context{console, trap, list, interpreter, printer_line};
  PosixHost host;
  const BanFile bans(files, host.variable(kBansVariable));
  ChangeLog change_log(files, host);
  context.bans = &bans;
  context.change_log = &change_log;
  int status = exit_status::kUnhandledError;
  std::string failure;
  try {
    run_dialguard(context);
  } catch (const ProgramExit& exit) {
    status = exit.status();
  } catch (const std::exception& error) {
    failure = error.what();  // kept: the exception is gone after the handler
  }
  // Every way out leaves the last screen in view above the shell's prompt.
  terminal.shutdown(console.cells(), console.cursor_row(), console.cursor_column());
  if (!failure.empty()) std::fprintf(stderr, "dialguard: %s\n", failure.c_str());
  return status;
}

}  // namespace
}  // namespace dg

int main(int argc, char** argv) {
  if (argc > 1) return dg::run_linux_command_line(argc, argv);
  // The handlers go in before curses starts, so curses leaves Ctrl-C to them.
  dg::PosixStopSignals signals;
  if (!dg::terminal_type_is_usable() || !dg::terminal_is_large_enough()) return dg::exit_status::kUnhandledError;
  try {
    dg::NcursesTerminal terminal;
    return dg::run(terminal, signals);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "dialguard: %s\n", error.what());
    return dg::exit_status::kUnhandledError;
  }
}
