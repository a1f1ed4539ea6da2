#pragma once
#include <string_view>

namespace dg {

enum class Command { kNone, kQuit, kHelp, kCheck, kAdd, kView, kFind, kInit };

// The command a line typed at the prompt names: only the exact spellings
// of the table count (no trimming, no other mixtures of case).
Command find_command(std::string_view command_text);

}  // namespace dg
