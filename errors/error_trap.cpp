#include "errors/error_trap.h"

#include <string>

#include "base/error_table.h"
#include "console/centred_band.h"
#include "console/keyboard.h"
#include "platform/program_exit.h"
#include "platform/raised_error.h"

namespace dg {

namespace {
constexpr int kMessageRow = 23;
constexpr std::string_view kRetryPrompt = "1404[R]etry or [A]bort";
}  // namespace

void report_unhandled_error(Console& console, int number) {
  // The colour first, so a new row that scrolls in is light grey on black too.
  console.set_colour(7, 0);
  console.new_line();
  console.write_text("Error " + std::to_string(number));
  throw ProgramExit(exit_status::kUnhandledError);
}

void ErrorTrap::end_run(int number) {
  handling_ = false;
  report_unhandled_error(console_, number);
}

void ErrorTrap::run_step(const std::function<void()>& step) {
  for (;;) {
    try {
      step();
      return;
    } catch (const RaisedError& error) {
      // An error that names its condition (an append refused because a
      // Ctrl-Z hides what follows it: where to look) says it in its words.
      if (error.condition().empty()) {
        handle(error.number());
      } else {
        handle(error.number(), error_message(error.number(), error.condition()));
      }
    }
  }
}

void ErrorTrap::handle(int number) { handle(number, std::string(error_message(number))); }

void ErrorTrap::handle(int number, const std::string& message) {
  if (!in_force_ || handling_) end_run(number);
  handling_ = true;
  char answer = 0;
  try {
    auto show_prompt = [this] { write_centred_at(console_, kPromptRow, kRetryPrompt); };
    write_centred_at(console_, kMessageRow, message);
    show_prompt();
    answer = read_choice(console_, "RA", show_prompt);
    console_.clear_row(kMessageRow);
  } catch (const RaisedError& inner) {
    end_run(inner.number());
  }
  handling_ = false;
  if (answer == 'A') throw CommandAbandoned();
}

}  // namespace dg
