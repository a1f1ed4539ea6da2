// The terminal's type as terminfo knows it: which types the full screen
// refuses, and the sequences the last screen takes from the entry.
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/linux/terminal/curses_calls.h"
#include "platform/linux/terminal/terminal_type.h"
#include "platform/linux/terminal/text_attributes.h"

namespace dg {
namespace {

struct TypeCase {
  const char* name;
  const char* term;
  const char* complaint;  // a part of the message, or nullptr when usable
};

class TerminalType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TerminalType, IsRefusedInOneLineOnlyWhenItCannotAddressTheCursor) {
  const TypeCase& c = GetParam();
  const std::optional<std::string> problem = terminal_type_problem(c.term);
  if (c.complaint == nullptr) {
    EXPECT_EQ(problem, std::nullopt);
    return;
  }
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->find(c.complaint), std::string::npos) << *problem;
  EXPECT_EQ(problem->rfind("dialguard: ", 0), 0u);
  EXPECT_EQ(problem->find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Terminfo, TerminalType,
    ::testing::Values(TypeCase{"Xterm", "xterm-256color", nullptr},
                      TypeCase{"Vt100WithoutColour", "vt100", nullptr}, TypeCase{"LinuxConsole", "linux", nullptr},
                      TypeCase{"DumbCannotMoveTheCursor", "dumb", "'dumb' cannot move the cursor"},
                      TypeCase{"UnknownType", "no-such-terminal", "'no-such-terminal' is not known"},
                      TypeCase{"TermUnset", nullptr, "TERM is not set"},
                      TypeCase{"TermEmpty", "", "TERM is not set"}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// Loads term's entry as curses would, for the attributes to read.
class LoadedTerminal {
 public:
  explicit LoadedTerminal(const char* term) {
    int status = 0;
    loaded_ = setupterm(term, STDOUT_FILENO, &status) == OK;
  }
  ~LoadedTerminal() {
    if (loaded_) del_curterm(cur_term);
  }
  LoadedTerminal(const LoadedTerminal&) = delete;
  LoadedTerminal& operator=(const LoadedTerminal&) = delete;
  bool loaded() const { return loaded_; }

 private:
  bool loaded_ = false;
};

TEST(TextAttributes, ComeFromTheTerminalsOwnEntry) {
  LoadedTerminal xterm("xterm-256color");
  ASSERT_TRUE(xterm.loaded());
  const TextAttributes attributes = text_attributes_of_terminal(16);
  EXPECT_EQ(attributes.palette, 16);
  EXPECT_EQ(attributes.foreground[11], "\x1b[93m");  // bright yellow
  EXPECT_EQ(attributes.background[4], "\x1b[44m");
  EXPECT_EQ(attributes.blink, "\x1b[5m");
  EXPECT_NE(attributes.reset, "");
}

TEST(TextAttributes, ATerminalWithoutColourHasNoColourSequences) {
  LoadedTerminal vt100("vt100");
  ASSERT_TRUE(vt100.loaded());
  // Whatever the screen was painted with, the entry has no setaf.
  const TextAttributes attributes = text_attributes_of_terminal(8);
  EXPECT_EQ(attributes.palette, 0);
  for (const std::string& foreground : attributes.foreground) EXPECT_EQ(foreground, "");
  // vt100's own, less the delays that are for padding a slow line.
  EXPECT_EQ(attributes.reset, "\x1b[m\x0f");
  EXPECT_EQ(attributes.bold, "\x1b[1m");
  EXPECT_EQ(attributes.reverse, "\x1b[7m");
}

TEST(TextAttributes, AScreenPaintedWithoutColourWritesNoneEither) {
  LoadedTerminal xterm("xterm-256color");
  ASSERT_TRUE(xterm.loaded());
  EXPECT_EQ(text_attributes_of_terminal(0).palette, 0);
  EXPECT_EQ(text_attributes_of_terminal(8).foreground[8], "");  // 8-15 only with sixteen
}

}  // namespace
}  // namespace dg
