#pragma once
// The View command against the in-memory screen, scripted keys, an
// in-memory disk and a printer that keeps its bytes, with the real error
// trap, phone list and printer line in between. Tests type the keys first,
// then start the command; when the script runs out the screen stays as it
// was at that wait.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_context.h"
#include "commands/printer_line.h"
#include "console/console.h"
#include "errors/error_trap.h"
#include "store/phone_list.h"
#include "store/phone_record.h"
#include "tests/fakes/fake_printer.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/scripted_terminal.h"

namespace dg::testing {

// The View command never hands a line to the command interpreter.
class NoCommandLines final : public CommandInterpreter {
 public:
  void run_command(const std::string& line) override {
    throw std::logic_error("the View command ran a command line: " + line);
  }
};

enum class ViewOutcome {
  kReturned,   // back to the command loop
  kAbandoned,  // Abort at the error trap
  kWaiting,    // the key script ran out at a wait
};

class ViewFixture {
 public:
  ViewFixture();

  void set_list(std::string bytes) { disk.set_file(kPhoneListName, std::move(bytes)); }
  void set_list(const std::vector<PhoneRecord>& records);

  // Types text, one key per character.
  void type(std::string_view keys) { terminal.type(keys); }
  // Types one key and keeps the screen (trimmed rows) as it stands when
  // the program waits for it.
  void type_and_look(char key);
  std::size_t looks() const { return looks_.size(); }
  // One trimmed row of the screen kept by the nth type_and_look (0-based).
  std::string looked_row(std::size_t nth, int row) const;

  // The main screen as the command loop leaves it with ".v" typed at the
  // prompt, then view_command.
  ViewOutcome run_view();

  ScriptedTerminal terminal;
  FakeStopSignals signals;
  Console console{terminal, signals};
  ErrorTrap trap{console};
  MemoryFileSystem disk;
  PhoneList list{disk};
  NoCommandLines interpreter;
  FakePrinter printer_device;
  PrinterLine printer{printer_device, console};
  CommandContext context{console, trap, list, interpreter, printer};

 private:
  std::vector<std::string> looks_;
};

// The record's three CR LF lines.
std::string record_lines(const PhoneRecord& record);

// Records 1 to count: numbers 5550100001..., names "Caller n", handles "Handle n".
std::vector<PhoneRecord> numbered_records(int count);

// A centred band's body as a trimmed row shows it.
std::string centred_body(std::string_view body);

}  // namespace dg::testing
