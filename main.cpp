// Wires the Linux platform into the shell and runs it.
//
// Stand-ins for the parts not built yet (the POSIX file system and the
// printer) stand below; they go when those land.
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "commands/command_context.h"
#include "commands/printer_line.h"
#include "console/console.h"
#include "errors/error_trap.h"
#include "platform/linux/command_line_main.h"
#include "platform/linux/ncurses_terminal.h"
#include "platform/linux/posix_stop_signals.h"
#include "platform/linux/shell_command_interpreter.h"
#include "platform/linux/terminal_size.h"
#include "platform/program_exit.h"
#include "platform/raised_error.h"
#include "shell/command_loop.h"
#include "store/phone_list.h"

namespace dg {
namespace {

// Stand-in: every file operation fails as a missing file.
class UnbuiltFileSystem final : public FileSystem {
 public:
  std::optional<std::string> find_any_case(const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<File> open_for_reading(const std::string&) override { throw RaisedError(53); }
  std::unique_ptr<File> open_for_appending(const std::string&) override { throw RaisedError(53); }
  std::unique_ptr<File> create(const std::string&) override { throw RaisedError(53); }
  void remove(const std::string&) override { throw RaisedError(53); }
};

// Stand-in: no printer.
class UnbuiltPrinter final : public Printer {
 public:
  void send(std::uint8_t) override { throw RaisedError(57); }
  void end_job() override {}
};

int run(NcursesTerminal& terminal, StopSignals& signals) {
  Console console(terminal, signals);
  UnbuiltFileSystem files;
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

int main(int argc, char** argv) {
  if (argc > 1) return dg::run_linux_command_line(argc, argv);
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
