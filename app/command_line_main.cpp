#include "app/command_line_main.h"

#include <clocale>
#include <cstdlib>
#include <iostream>

#include "app/door_main.h"
#include "app/posix_system_facts.h"
#include "cli/command_line.h"
#include "platform/linux/files/posix_file_system.h"
#include "platform/linux/process/posix_host.h"
#include "platform/linux/process/posix_stop_signals.h"
#include "platform/linux/spreadsheets/xlsx_spreadsheets.h"
#include "platform/linux/terminal/cp437_glyphs.h"
#include "platform/linux/terminal/standard_streams.h"

namespace dg {

namespace {

// Only the character set: numbers and messages stay as they are. Set up by
// the first text that needs it, as it costs more than the rest of starting
// a check.
bool locale_utf8_once() {
  static const bool utf8 = [] {
    std::setlocale(LC_CTYPE, "");
    return locale_is_utf8();
  }();
  return utf8;
}

}  // namespace

int run_linux_command_line(int argc, char** argv) {
  // Standard output is data here: a crash must not write terminal codes to it.
  PosixStopSignals stop_signals({.second_signal_ends_at_once = true, .restore_terminal_on_crash = false});
  PosixFileSystem files(&stop_signals);
  // Messages that quote outside text are made safe for standard error by
  // the run itself (cli_run/standard_error_filter.h).
  CliEnvironment environment{files, std::cout, std::cerr};
  environment.stop_signals = &stop_signals;
  PosixHost host;
  environment.host = &host;
  XlsxSpreadsheets spreadsheets;
  environment.spreadsheets = &spreadsheets;
  PosixSystemFacts system_facts;
  environment.system_facts = &system_facts;
  environment.locale_utf8 = locale_utf8_once;
  environment.out_is_terminal = standard_output_is_terminal();
  environment.err_is_terminal = standard_error_is_terminal();
  if (const char* list = std::getenv("DIALGUARD_LIST")) environment.list_from_environment = list;
  environment.run_door = [&files, &stop_signals](const DoorRequest& request) {
    return run_door_mode(request, files, stop_signals);
  };
  return run_command_line(argc, argv, environment);
}

}  // namespace dg
