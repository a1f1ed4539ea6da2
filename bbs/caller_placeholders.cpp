/*
 * Builds a new list of words from a command's words, expanding each in one left-to-right pass and
 * leaving the input untouched.
 */
#include "bbs/caller_placeholders.h"

#include <array>
#include <string_view>
#include <utility>

namespace dg {

namespace {

std::string with_fields(std::string_view word, const CallerFields& caller) {
  const std::array<std::pair<std::string_view, const std::string*>, 3> placeholders{{
      {"{handle}", &caller.handle},
      {"{real_name}", &caller.real_name},
      {"{node}", &caller.node},
  }};
  std::string out;
  std::size_t at = 0;
  while (at < word.size()) {
    bool replaced = false;
    for (const auto& [name, value] : placeholders) {
      // substr stops at the word's end, so a cut-off "{nod" simply fails to match.
      if (word.substr(at, name.size()) == name) {
        out += *value;
        at += name.size();
        replaced = true;
        break;
      }
    }
    // Only one character moves on, so "{{node}" with node "2" gives "{2".
    if (!replaced) out += word[at++];
  }
  return out;
}

}  // namespace

std::vector<std::string> with_caller_fields(const std::vector<std::string>& words, const CallerFields& caller) {
  std::vector<std::string> out;
  out.reserve(words.size());
  // A word that becomes empty is still pushed, so later arguments keep their positions.
  for (const std::string& word : words) out.push_back(with_fields(word, caller));
  return out;
}

}  // namespace dg
