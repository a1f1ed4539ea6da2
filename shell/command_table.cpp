/*
 * Turns the text typed at the prompt into a Command by comparing it whole with each spelling in a
 * fixed table.
 */
#include "shell/command_table.h"

#include <array>
#include <initializer_list>

namespace dg {

namespace {

struct CommandSpellings {
  Command command;
  // Only a view of its strings: they last as long as the table because plain brace initialisation
  // ties them to it, which a constructor here would undo.
  std::initializer_list<std::string_view> spellings;
};

// Tried in this order; the spellings are all different.
const std::array<CommandSpellings, 7> kCommandTable{{
    {Command::kQuit, {".Quit", ".quit", ".QUIT", ".q", ".Q"}},
    {Command::kHelp, {".Help", ".help", ".HELP", ".h", ".H", "?"}},
    {Command::kCheck, {".Check", ".check", ".CHECK", ".c", ".C"}},
    {Command::kAdd, {".Add", ".add", ".ADD", ".a", ".A"}},
    {Command::kView, {".View", ".view", ".VIEW", ".v", ".V"}},
    {Command::kFind, {".Find", ".find", ".FIND", ".f", ".F"}},
    {Command::kInit, {".Init", ".init", ".INIT", ".i", ".I"}},
}};

}  // namespace

Command find_command(std::string_view command_text) {
  for (const CommandSpellings& entry : kCommandTable) {
    for (std::string_view spelling : entry.spellings) {
      if (command_text == spelling) return entry.command;
    }
  }
  // Unknown text and an empty line both end here.
  return Command::kNone;
}

}  // namespace dg
