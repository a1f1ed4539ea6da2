#include "platform/linux/terminal/text_attributes.h"

#include <string_view>

#include "platform/linux/terminal/curses_calls.h"
#include "platform/linux/terminal/terminfo_string.h"

namespace dg {

namespace {

// A capability without its delays ("$<2>"): those are for tputs to pad
// slow lines with, and the last screen goes out in one write.
std::string without_delays(std::string_view value) {
  std::string plain;
  while (!value.empty()) {
    const std::size_t delay = value.find("$<");
    const std::size_t end = delay == std::string_view::npos ? delay : value.find('>', delay);
    if (end == std::string_view::npos) {
      plain += value;
      break;
    }
    plain += value.substr(0, delay);
    value.remove_prefix(end + 1);
  }
  return plain;
}

std::string with_colour(const std::string& parameterised, int colour) {
  const char* value = tiparm(parameterised.c_str(), colour);
  return value ? without_delays(value) : std::string();
}

}  // namespace

TextAttributes text_attributes_of_terminal(int palette) {
  TextAttributes attributes;
  if (cur_term == nullptr) return attributes;  // no terminal: plain text
  attributes.reset = without_delays(terminfo_string("sgr0"));
  attributes.bold = without_delays(terminfo_string("bold"));
  attributes.blink = without_delays(terminfo_string("blink"));
  attributes.reverse = without_delays(terminfo_string("rev"));
  const std::string setaf = terminfo_string("setaf");
  const std::string setab = terminfo_string("setab");
  // Without both, a colour cannot be drawn as the screen showed it.
  if (palette == 0 || setaf.empty() || setab.empty()) return attributes;
  attributes.palette = palette;
  for (int colour = 0; colour < palette; ++colour) {
    attributes.foreground[static_cast<std::size_t>(colour)] = with_colour(setaf, colour);
  }
  for (int colour = 0; colour < 8; ++colour) {
    attributes.background[static_cast<std::size_t>(colour)] = with_colour(setab, colour);
  }
  return attributes;
}

}  // namespace dg
