// Wires the Linux platform into the shell and runs it.
//
// A stand-in for the part not built yet (the printer) stands below; it goes
// when that lands.
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "commands/command_context.h"
#include "commands/printer_line.h"
#include "console/console.h"
#include "errors/error_trap.h"
#include "platform/linux/ncurses_terminal.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/posix_stop_signals.h"
#include "platform/linux/shell_command_interpreter.h"
#include "platform/linux/terminal_size.h"
#include "platform/program_exit.h"
#include "platform/raised_error.h"
#include "shell/command_loop.h"
#include "store/phone_list.h"

namespace dg {
namespace {

// Stand-in: no printer.
class UnbuiltPrinter final : public Printer {
 public:
  void send(std::uint8_t) override { throw RaisedError(57); }
  void end_job() override {}
};

int run(NcursesTerminal& terminal, StopSignals& signals) {
  Console console(terminal, signals);
  PosixFileSystem files;
  PhoneList list(files);
  ShellCommandInterpreter interpreter(
      files, [&terminal] { terminal.release(); }, [&terminal] { terminal.reclaim(); });
  ErrorTrap trap(console);
  UnbuiltPrinter printer;
  PrinterLine printer_line(printer, console);
  CommandContext context{console, trap, list, interpreter, printer_line};
  int status = exit_status::kUnhandledError;
  const char* failure = nullptr;
  try {
    run_dialguard(context);
  } catch (const ProgramExit& exit) {
    status = exit.status();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // Every way out leaves the last screen in view above the shell's prompt.
  terminal.shutdown(console.cells(), console.cursor_row(), console.cursor_column());
  if (failure) std::fprintf(stderr, "dialguard: %s\n", failure);
  return status;
}

}  // namespace
}  // namespace dg

int main() {
  // The handlers go in before curses starts, so curses leaves Ctrl-C to them.
  dg::PosixStopSignals signals;
  if (!dg::terminal_is_large_enough()) return dg::exit_status::kUnhandledError;
  try {
    dg::NcursesTerminal terminal;
    return dg::run(terminal, signals);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "dialguard: %s\n", error.what());
    return dg::exit_status::kUnhandledError;
  }
}
