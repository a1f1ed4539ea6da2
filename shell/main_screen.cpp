#include "shell/screens.h"

#include "console/centred_band.h"

namespace dg {

namespace {
constexpr std::string_view kTitle = "1401DIALGUARD v.01";
constexpr std::string_view kBlankBand = "0000";
constexpr std::string_view kMakersNotice = "1500Copyright (c) Corvane Software - Shareware";
constexpr std::string_view kCommandBar = "1404.Add   .Check   .Init   .Find   .View   .Quit   .Help";
constexpr std::string_view kPrompt = "0300[DIALGUARD]> ";
}  // namespace

void draw_main_screen(Console& console) {
  write_centred_at(console, 1, kTitle);
  // Each band ends in column 80, so the next one starts on the next row.
  console.write_centred(kBlankBand);
  console.write_centred(kMakersNotice);
  write_centred_at(console, kPromptRow, kCommandBar);
  console.move_cursor(7, 1);
  console.write_tagged(kPrompt);
}

}  // namespace dg
