/*
 * Looks up typed texts with find_command and compares each answer with the command expected, kNone
 * standing for no match. The lookup is exact: case, blanks and the leading point all count. One
 * parameterised test does the work, so covering another spelling takes one more row in the list of
 * values.
 */
#include "shell/command_table.h"
#include "tests/fakes/test_names.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

// One row of the list: the text just as typed, without the Enter, and the command it must give.
struct SpellingCase {
  const char* text;
  Command command;
};

class CommandTableTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(CommandTableTest, NamesExactlyTheCommandOfTheTable) {
  // The text is printed in quotes on failure, as " .q" and ".q " could not be told from ".q"
  // otherwise.
  EXPECT_EQ(find_command(GetParam().text), GetParam().command) << '"' << GetParam().text << '"';
}

// Each command has its word capitalised, in small letters and in capitals, and its letter in both
// cases; help has "?" too. GoogleTest wants test names that are unique and made of letters, digits
// or underscores, so the raw texts cannot serve and name_from_typed supplies the names. A new row
// needs a text not yet listed.
INSTANTIATE_TEST_SUITE_P(
    EverySpellingAndNearMisses, CommandTableTest,
    ::testing::Values(SpellingCase{".Quit", Command::kQuit}, SpellingCase{".quit", Command::kQuit},
                      SpellingCase{".QUIT", Command::kQuit}, SpellingCase{".q", Command::kQuit},
                      SpellingCase{".Q", Command::kQuit}, SpellingCase{".Help", Command::kHelp},
                      SpellingCase{".help", Command::kHelp}, SpellingCase{".HELP", Command::kHelp},
                      SpellingCase{".h", Command::kHelp}, SpellingCase{".H", Command::kHelp},
                      SpellingCase{"?", Command::kHelp}, SpellingCase{".Check", Command::kCheck},
                      SpellingCase{".check", Command::kCheck}, SpellingCase{".CHECK", Command::kCheck},
                      SpellingCase{".c", Command::kCheck}, SpellingCase{".C", Command::kCheck},
                      SpellingCase{".Add", Command::kAdd}, SpellingCase{".add", Command::kAdd},
                      SpellingCase{".ADD", Command::kAdd}, SpellingCase{".a", Command::kAdd},
                      SpellingCase{".A", Command::kAdd}, SpellingCase{".View", Command::kView},
                      SpellingCase{".view", Command::kView}, SpellingCase{".VIEW", Command::kView},
                      SpellingCase{".v", Command::kView}, SpellingCase{".V", Command::kView},
                      SpellingCase{".Find", Command::kFind}, SpellingCase{".find", Command::kFind},
                      SpellingCase{".FIND", Command::kFind}, SpellingCase{".f", Command::kFind},
                      SpellingCase{".F", Command::kFind}, SpellingCase{".Init", Command::kInit},
                      SpellingCase{".init", Command::kInit}, SpellingCase{".INIT", Command::kInit},
                      SpellingCase{".i", Command::kInit}, SpellingCase{".I", Command::kInit},
                      // Near misses are no command at all.
                      SpellingCase{".QuIt", Command::kNone},  // mixed case is not a spelling
                      SpellingCase{"q", Command::kNone},      // the letter without its point
                      SpellingCase{" .q", Command::kNone},    // nothing is trimmed
                      SpellingCase{".q ", Command::kNone},    // not at the end either
                      SpellingCase{"", Command::kNone},       // Enter alone
                      SpellingCase{"??", Command::kNone},     // only one question mark
                      SpellingCase{".hELP", Command::kNone},  // mixed case again
                      SpellingCase{".qu", Command::kNone}),   // no abbreviations beyond the table
    [](const auto& info) { return testing::name_from_typed(info.param.text); });

}  // namespace
}  // namespace dg
