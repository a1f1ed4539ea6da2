#pragma once
// The View command against the in-memory screen, scripted keys, an
// in-memory disk and a printer that keeps its bytes, with the real error
// trap, phone list and printer line in between. Tests type the keys first,
// then start the command; when the script runs out the screen stays as it
// was at that wait.
#include <string>
#include <vector>

#include "commands/command_context.h"
#include "commands/printer_line.h"
#include "store/list/phone_list.h"
#include "store/list/phone_record.h"
#include "tests/commands/screen_fixture.h"
#include "tests/fakes/fake_printer.h"
#include "tests/fakes/unused_devices.h"

namespace dg::testing {

using ViewOutcome = CommandOutcome;

class ViewFixture : public ScreenFixture {
 public:
  using ScreenFixture::set_list;
  void set_list(const std::vector<PhoneRecord>& records);

  // The main screen as the command loop leaves it with ".v" typed at the
  // prompt, then view_command.
  ViewOutcome run_view();

  PhoneList list{disk};
  UnusedInterpreter interpreter{"the View command"};  // it never runs a command line
  FakePrinter printer_device;
  PrinterLine printer{printer_device, console};
  CommandContext context{console, trap, list, interpreter, printer};
};

// Records 1 to count: numbers 5550100001..., names "Caller n", handles "Handle n".
std::vector<PhoneRecord> numbered_records(int count);

}  // namespace dg::testing
