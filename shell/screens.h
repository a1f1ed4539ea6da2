#pragma once
// The fixed screens of the shell.
#include "console/console.h"

namespace dg {

// The title band, the maker's notice, the command bar and the prompt on
// row 7; the cursor is left where the command is typed.
void draw_main_screen(Console& console);

// The goodbye screen, the any-key pause, and row 24 erased with light grey
// left in force for whatever the shell writes next.
void show_goodbye(Console& console);

// The one-page summary of the commands; returns after any key.
void show_help(Console& console);

}  // namespace dg
