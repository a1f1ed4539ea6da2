#pragma once
// The PC text palette on an ANSI terminal. The PC numbers its colours blue
// first (1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey);
// ANSI numbers them red first, so each DOS colour maps to the ANSI colour
// of the same look. DOS 8-15 are the bright versions of 0-7.

#include "platform/cells.h"

namespace dg {

// The ANSI colour (0-7) with the look of DOS colour 0-7; a DOS colour 8-15
// gives the ANSI colour of its dim version.
int ansi_base_colour(int dos_colour);

// How a cell's colours are drawn: ANSI foreground 0-15 (8-15 only when the
// terminal has sixteen colours; otherwise 0-7 with bold for the bright
// ones), ANSI background 0-7.
struct TerminalColour {
  int foreground = 7;
  bool bold = false;
  int background = 0;
  bool blink = false;
  friend bool operator==(const TerminalColour&, const TerminalColour&) = default;
};
TerminalColour terminal_colour(const Cell& cell, bool sixteen_colours);

}  // namespace dg
