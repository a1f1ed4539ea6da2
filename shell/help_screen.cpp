/*
 * Draws the one-page command summary from a table of rows and holds it until a key is pressed.
 */
#include "shell/screens.h"

#include <initializer_list>

#include "console/centred_band.h"
#include "console/keyboard.h"

namespace dg {

namespace {

// One screen row, made of pieces that each carry their own tag, so a row can change colour midway.
struct HelpRow {
  int row;
  std::initializer_list<std::string_view> texts;  // written one after another
};

// The six command texts are padded to one length so that their descriptions line up; keep that
// width when adding one.
const HelpRow kHelpRows[] = {
    {7, {"1500.Add   (.a) - ", "0700Add a phone number to the list."}},
    {8, {"1500.Check (.c) - ", "0700Check a phone number against the list."}},
    {9, {"1500.Find  (.f) - ", "0700Check to see if a number is in the list."}},
    {10, {"1500.Quit  (.q) - ", "0700Exit DIALGUARD."}},
    {11, {"1500.Help  (?)  - ", "0700This screen."}},
    {12, {"1500.Init  (.i) - ", "0700Perform sysop initialization."}},
    {15, {"0800If ", "1500DGUARD.DOC ", "0800was not present in the DIALGUARD package you recieved,"}},
    {16, {"0800please contact Nightjar, sysop of The Velmire BBS. You will be able"}},
    {17, {"0800to download the program documentation from the Velmire at that time,"}},
    {18, {"0800free of charge."}},
    {20, {"1100DGUARD.DOC ", "0100is designed to be read using Corvane Software's program", "1500 PAGEREAD"}},
};

}  // namespace

void show_help(Console& console) {
  console.set_colour(15, 0);
  console.clear_screen();
  write_centred_at(console, 1, "1505DIALGUARD v.01 - Help Information");
  for (const HelpRow& help_row : kHelpRows) {
    // Only the first piece of a row is placed; the others continue from where the cursor was left.
    console.move_cursor(help_row.row, 1);
    for (std::string_view text : help_row.texts) console.write_tagged(text);
  }
  wait_any_key(console);
}

}  // namespace dg
