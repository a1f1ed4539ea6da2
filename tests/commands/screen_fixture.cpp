/*
 * Scripts keys, keeps screen dumps and turns the way a command ends into a value the tests can
 * compare. A kept screen is taken by a hook tied to the key just typed, so it exists only once the
 * program has waited for that key. Exceptions other than those caught here pass through to the
 * test.
 */
#include "tests/commands/screen_fixture.h"

#include "shell/command_loop.h"
#include "shell/screens.h"
#include "tests/fakes/screen_text.h"

namespace dg::testing {

void ScreenFixture::type_and_look(char key) {
  terminal.type(std::string_view(&key, 1));
  terminal.before_last_key([this] { looks_.push_back(screen_dump(console)); });
}

std::string ScreenFixture::looked_row(std::size_t nth, int row) const {
  if (nth >= looks_.size()) return "<no screen kept>";
  return dump_row(looks_[nth], row);
}

void ScreenFixture::show_main_screen_with(std::string_view command_text) {
  console.set_colour(15, 0);
  console.clear_screen();
  draw_main_screen(console);
  // The command as the prompt's line entry leaves it, cursor on row 8.
  console.write_text(command_text);
  console.new_line();
}

CommandOutcome outcome_of(void (*command)(CommandContext&), CommandContext& context) {
  try {
    command(context);
  } catch (const KeysExhausted&) {
    return CommandOutcome::kWaiting;
  } catch (const CommandAbandoned&) {
    return CommandOutcome::kAbandoned;
  }
  return CommandOutcome::kReturned;
}

void run_command_loop_until_keys_run_out(CommandContext& context) {
  try {
    command_loop(context);
  } catch (const KeysExhausted&) {
  }
}

std::string dump_row(const std::string& dump, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) {
    start = dump.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  // On the last row find gives npos; the length is then larger than what remains, and substr stops
  // at the end of the string.
  return dump.substr(start, dump.find('\n', start) - start);
}

}  // namespace dg::testing
