#include "shell/command_loop.h"

#include "commands/add_command.h"
#include "commands/check_command.h"
#include "commands/find_command.h"
#include "commands/init_command.h"
#include "commands/view_command.h"
#include "console/keyboard.h"
#include "platform/program_exit.h"
#include "platform/raised_error.h"
#include "shell/command_table.h"
#include "shell/screens.h"

namespace dg {

namespace {

void run_command_named(Command command, CommandContext& context) {
  switch (command) {
    case Command::kQuit: show_goodbye(context.console); throw ProgramExit(exit_status::kQuit);
    case Command::kHelp: show_help(context.console); break;
    case Command::kCheck: check_command(context); break;
    case Command::kAdd: add_command(context); break;
    case Command::kView: view_command(context); break;
    case Command::kFind: find_entries_command(context); break;
    case Command::kInit: init_command(context); break;
    case Command::kNone: break;
  }
}

void run_one_cycle(CommandContext& context) {
  context.trap.run_step([&] { context.list.close_list(); });
  context.console.set_colour(15, 0);
  context.console.clear_screen();
  draw_main_screen(context.console);
  const std::string command_text = read_line(context.console);
  run_command_named(find_command(command_text), context);
}

}  // namespace

void command_loop(CommandContext& context) {
  for (;;) {
    try {
      run_one_cycle(context);
    } catch (const CommandAbandoned&) {
      // The operator chose Abort: back to the top, which closes the list.
    } catch (const RaisedError& error) {
      // A failure outside any retryable step: shown like any other, and
      // either answer leads back to the top of the loop.
      try {
        context.trap.handle(error.number());
      } catch (const CommandAbandoned&) {
      }
    }
  }
}

void run_dialguard(CommandContext& context) {
  try {
    context.interpreter.run_command("break off");
  } catch (const RaisedError& error) {
    report_unhandled_error(context.console, error.number());
  }
  context.trap.put_in_force();
  try {
    command_loop(context);
  } catch (const SessionTimeUp&) {
    // The caller's time is up wherever the key wait was: out through the
    // goodbye screen, as after Quit.
    show_goodbye(context.console);
    throw ProgramExit(exit_status::kQuit);
  }
}

}  // namespace dg
