#pragma once
// How the terminal sets the look of text, as its terminfo entry says: the
// strings that the last screen, written after curses has ended, uses for
// its colours, so that a terminal without colour gets none and every
// terminal gets its own sequences.
#include <array>
#include <string>

namespace dg {

struct TextAttributes {
  // The colours the screen was painted with: 16, 8, or 0 for none.
  int palette = 0;
  // Each string is empty where the terminal lacks the capability.
  std::string reset;                       // sgr0: everything off
  std::string bold;                        // bold
  std::string blink;                       // blink
  std::string reverse;                     // rev
  std::array<std::string, 16> foreground;  // setaf 0-15 (8-15 only with 16 colours)
  std::array<std::string, 8> background;   // setab 0-7
};

// The attributes of the terminal curses ran on (its terminfo entry stays
// loaded after endwin), for a screen painted with palette colours.
TextAttributes text_attributes_of_terminal(int palette);

}  // namespace dg
