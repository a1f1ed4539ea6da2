#pragma once
// A command run against the in-memory screen, scripted keys and an
// in-memory disk, with the real error trap and phone list in between.
// Tests type the keys first, then start the command; when the script runs
// out (KeysExhausted) the screen stays as it was at that wait.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_context.h"
#include "commands/printer_line.h"
#include "console/console.h"
#include "errors/error_trap.h"
#include "store/phone_list.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/scripted_terminal.h"

namespace dg::testing {

// The list commands never hand a line to the command interpreter.
class UnusedInterpreter final : public CommandInterpreter {
 public:
  void run_command(const std::string& line) override {
    throw std::logic_error("a list command ran a command line: " + line);
  }
};

// The list commands never print.
class UnusedPrinter final : public Printer {
 public:
  void send(std::uint8_t) override { throw std::logic_error("a list command printed"); }
  void end_job() override { throw std::logic_error("a list command ended a print job"); }
};

// The memory disk, with a hook that runs when a file opened for reading is
// closed: lets a test see the screen at the moment the list is closed.
class WatchedFileSystem final : public FileSystem {
 public:
  explicit WatchedFileSystem(MemoryFileSystem& disk) : disk_(disk) {}
  void on_reading_closed(std::function<void()> hook) { on_reading_closed_ = std::move(hook); }

  std::optional<std::string> find_any_case(const std::string& directory, const std::string& name) override {
    return disk_.find_any_case(directory, name);
  }
  std::unique_ptr<File> open_for_reading(const std::string& path) override;
  std::unique_ptr<File> open_for_appending(const std::string& path) override {
    return disk_.open_for_appending(path);
  }
  std::unique_ptr<File> create(const std::string& path) override { return disk_.create(path); }
  void remove(const std::string& path) override { disk_.remove(path); }

 private:
  MemoryFileSystem& disk_;
  std::function<void()> on_reading_closed_;
};

class CommandFixture {
 public:
  CommandFixture();

  // The list file DGLIST.DAT holds exactly these bytes.
  void set_list(std::string bytes) { disk.set_file(kPhoneListName, std::move(bytes)); }
  std::string list_bytes() const { return disk.file(kPhoneListName); }

  // Types text; '\r' or '\n' is Enter.
  void type(std::string_view text) { terminal.type(text); }
  // Types one key and keeps the screen (trimmed rows) as it stands when
  // the program waits for that key.
  void type_and_look(char key);
  // Screens kept by type_and_look, in order.
  const std::vector<std::string>& looks() const { return looks_; }
  // One row of the screen kept by the nth type_and_look (0-based).
  std::string looked_row(std::size_t nth, int row) const;

  // The main screen as the command loop leaves it, the command text shown
  // typed on row 7 (its keys are not in the script), then command; true when it returned, false when the key
  // script ran out first.
  bool run(void (*command)(CommandContext&), std::string_view command_text);
  // The command loop, until the key script runs out.
  void run_loop_until_keys_run_out();

  ScriptedTerminal terminal;
  FakeStopSignals signals;
  Console console{terminal, signals};
  ErrorTrap trap{console};
  MemoryFileSystem disk;
  WatchedFileSystem watched{disk};
  PhoneList list{watched};
  UnusedInterpreter interpreter;
  UnusedPrinter printer_device;
  PrinterLine printer{printer_device, console};
  CommandContext context{console, trap, list, interpreter, printer};

 private:
  std::vector<std::string> looks_;
};

// The record's three CR LF lines, as the program stores them.
std::string stored(std::string_view number, std::string_view real_name, std::string_view handle);

// A centred band's body as a trimmed row shows it.
std::string centred(std::string_view body);

// Row text of a whole-screen dump (rows joined by newlines), 1-based.
std::string dump_row(const std::string& dump, int row);

}  // namespace dg::testing
