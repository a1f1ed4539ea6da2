#include "shell/screens.h"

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
  console.move_cursor(8, 1);
  console.write_centred(kThankYou);
  console.move_cursor(12, 1);
  console.write_centred(kOtherPrograms);
  console.move_cursor(14, 1);
  console.write_centred(kMaker);
  console.move_cursor(16, 1);
  console.write_centred(kFor);
  // Rows 17 and 18 follow by the writing rule: each band ends in column 80.
  console.write_centred(kBoard);
  console.write_centred(kBoardNumber);
  wait_any_key(console);
  console.move_cursor(24, 1);
  console.write_centred("0000");
  console.set_colour(7, 0);
}

}  // namespace dg
