#pragma once
// What the command fixtures share: the in-memory screen with scripted keys,
// the real error trap in force, an in-memory disk for DGLIST.DAT, the
// screens kept at chosen key waits, and the main screen as the command loop
// leaves it before a command starts.
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_context.h"
#include "console/console.h"
#include "errors/error_trap.h"
#include "store/list/phone_list.h"
#include "tests/fakes/memory_file_system.h"
#include "tests/fakes/screen_text.h"
#include "tests/fakes/scripted_terminal.h"
#include "tests/fakes/stored_record.h"

namespace dg::testing {

class ScreenFixture {
 public:
  ScreenFixture() { trap.put_in_force(); }
  ScreenFixture(const ScreenFixture&) = delete;
  ScreenFixture& operator=(const ScreenFixture&) = delete;

  // The list file DGLIST.DAT holds exactly these bytes.
  void set_list(std::string bytes) { disk.set_file(kPhoneListName, std::move(bytes)); }
  std::string list_bytes() const { return disk.file(kPhoneListName); }

  // Types text, one key per character; '\r' or '\n' is Enter.
  void type(std::string_view text) { terminal.type(text); }
  // Types one key and keeps the screen (trimmed rows) as it stands when
  // the program waits for that key.
  void type_and_look(char key);
  // Screens kept by type_and_look, in order.
  const std::vector<std::string>& looks() const { return looks_; }
  // One row of the screen kept by the nth type_and_look (0-based).
  std::string looked_row(std::size_t nth, int row) const;

  // The main screen as the command loop leaves it, command_text shown
  // typed at the prompt on row 7 (its keys are not in the script) and the
  // cursor on row 8.
  void show_main_screen_with(std::string_view command_text);

  ScriptedTerminal terminal;
  FakeStopSignals signals;
  Console console{terminal, signals};
  ErrorTrap trap{console};
  MemoryFileSystem disk;

 private:
  std::vector<std::string> looks_;
};

enum class CommandOutcome {
  kReturned,   // back to the command loop
  kAbandoned,  // Abort at the error trap
  kWaiting,    // the key script ran out at a wait
};

// Runs command in context; how it ended.
CommandOutcome outcome_of(void (*command)(CommandContext&), CommandContext& context);

// The command loop in context, until the key script runs out.
void run_command_loop_until_keys_run_out(CommandContext& context);

// Row text of a whole-screen dump (rows joined by newlines), 1-based.
std::string dump_row(const std::string& dump, int row);

}  // namespace dg::testing
