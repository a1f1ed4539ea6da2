/*
 * Shows the farewell page, waits for a key, then blanks the prompt row and sets the closing
 * colour. It returns normally, so ending the run is left to the caller, which throws ProgramExit
 * next.
 */
#include "shell/screens.h"

#include "console/centred_band.h"
#include "console/keyboard.h"

namespace dg {

namespace {
constexpr std::string_view kThankYou = "1405Thank you for using DIALGUARD v.01";
constexpr std::string_view kOtherPrograms = "1100This and other great shareware programs written by";
constexpr std::string_view kMaker = "1200Corvane Software";
constexpr std::string_view kFor = "0800for";
constexpr std::string_view kBoard = "1500The Velmire BBS";
constexpr std::string_view kBoardNumber = "0700(555) 010-4477";
}  // namespace

void show_goodbye(Console& console) {
  console.set_colour(15, 0);
  console.clear_screen();
  write_centred_at(console, 8, kThankYou);
  write_centred_at(console, 12, kOtherPrograms);
  write_centred_at(console, 14, kMaker);
  write_centred_at(console, 16, kFor);
  // Rows 17 and 18 follow by the writing rule: each band ends in column 80.
  console.write_centred(kBoard);
  // Relies on the write before it for its row, so these two calls must stay adjacent and in this
  // order.
  console.write_centred(kBoardNumber);
  wait_any_key(console);
  write_centred_at(console, kPromptRow, "0000");
  console.set_colour(7, 0);
}

}  // namespace dg
