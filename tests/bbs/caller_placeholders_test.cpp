/*
 * Checks that filling a caller's fields into a command's words is one pass inside each word:
 * blanks, quotes and braces in a field change neither the number of words nor where they end.
 */
#include "bbs/caller_placeholders.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

using Words = std::vector<std::string>;

TEST(CallerPlaceholders, EachWordStaysOneArgumentWhateverTheFieldsHold) {
  const CallerFields caller{"Night Owl; rm -rf $HOME", "Ann \"Q\" Lee", "3"};
  struct Case {
    Words words;
    Words expected;
    const char* why;
  };
  const Case cases[] = {
      {{"oputil.js", "user", "deactivate", "{handle}"},
       {"oputil.js", "user", "deactivate", "Night Owl; rm -rf $HOME"},
       "a handle with blanks and shell words is one argument"},
      {{"--who={real_name}@node{node}"}, {"--who=Ann \"Q\" Lee@node3"}, "placeholders inside a word"},
      {{"{handle}{node}{node}"}, {"Night Owl; rm -rf $HOME33"}, "several in a row"},
      {{"{nope}", "{handle", "}{", ""}, {"{nope}", "{handle", "}{", ""}, "other braces are kept"},
  };
  for (const Case& c : cases) EXPECT_EQ(with_caller_fields(c.words, caller), c.expected) << c.why;
}

TEST(CallerPlaceholders, AFieldHoldingAPlaceholderIsNotReadAgain) {
  // The handle is itself the text {node}, and it comes out unchanged instead of being filled in;
  // the empty node leaves nothing after the last slash.
  const CallerFields caller{"{node}", "{handle}", ""};
  EXPECT_EQ(with_caller_fields({"{handle}/{real_name}/{node}"}, caller), Words{"{node}/{handle}/"});
}

}  // namespace
}  // namespace dg
