#pragma once
// The words of a sysop's command with the caller's fields put in: {handle},
// {real_name} and {node} inside each word are replaced by the text the drop
// file gave (empty where it gave none). Each word stays one argument, however
// the text reads (blanks, quotes, ';' or '$(' are only characters: the
// command runs without a shell), and a replacement is never read again for
// placeholders. Any other brace is kept as it stands.
#include <string>
#include <vector>

namespace dg {

struct CallerFields {
  std::string handle;
  std::string real_name;
  std::string node;
};

std::vector<std::string> with_caller_fields(const std::vector<std::string>& words, const CallerFields& caller);

}  // namespace dg
