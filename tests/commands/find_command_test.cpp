// The Find command on the in-memory screen: the query line, a table of
// queries against one list, and the display of each record found.
#include "commands/find_command.h"

#include <gtest/gtest.h>

#include "tests/commands/command_fixture.h"
#include "tests/fakes/screen_text.h"
#include "tests/fakes/test_names.h"

namespace dg {
namespace {

using testing::centred;
using testing::colour_at;
using testing::CommandFixture;
using testing::FileOperation;
using testing::row_trimmed;
using testing::stored;

const std::string kChoiceRow = centred("[C]ontinue search   [Q]uit search");
const std::string kFindPromptRow = centred("Input digits or part of a name or handle. Q to exit.");

const std::string kFixtureList = stored("555-010-1234", "Ann Lee", "Quill") +  // a hand-edited number
                                 stored("5550109876", "Bo Tran", "Kite") +
                                 stored("(800)55512", "Dee Annand", "Sparrow") +
                                 stored("5550101234", "Cy Dahl", "LEEWARD") + stored("555ABC0000", "Ed Moss", "");

// Runs Find with typed, pressing C at every record found; the real names
// shown, in order.
std::vector<std::string> names_found(CommandFixture& f, const std::string& typed) {
  f.set_list(kFixtureList);
  std::vector<std::string> shown;
  f.type(typed);
  f.continue_at_every_match(7, 12, shown);
  EXPECT_TRUE(f.run(find_entries_command, ".f"));
  return shown;
}

struct FindCase {
  const char* typed;
  std::vector<std::string> names;
};

class FindCommandTableTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindCommandTableTest, FindsEveryRecordThatHoldsTheQuery) {
  CommandFixture f;
  EXPECT_EQ(names_found(f, GetParam().typed), GetParam().names) << '"' << GetParam().typed << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, FindCommandTableTest,
                         ::testing::Values(
                             // The same number however it is punctuated, in the list or typed.
                             FindCase{"5550101234\r", {"Ann Lee", "Cy Dahl"}},
                             FindCase{"(555) 010-1234\r", {"Ann Lee", "Cy Dahl"}},
                             // Part of the digits, across the list's punctuation.
                             FindCase{"0-12\r", {"Ann Lee", "Cy Dahl"}}, FindCase{"80055\r", {"Dee Annand"}},
                             FindCase{"555\r", {"Ann Lee", "Bo Tran", "Dee Annand", "Cy Dahl", "Ed Moss"}},
                             // Names and handles, any part, any case.
                             FindCase{"ann\r", {"Ann Lee", "Dee Annand"}},
                             FindCase{"lee\r", {"Ann Lee", "Cy Dahl"}}, FindCase{"KiT\r", {"Bo Tran"}},
                             // Letters in a number are not digits, and are not searched as text.
                             FindCase{"abc\r", {}},
                             // No record holds it: only the end of the search.
                             FindCase{"zebra\r", {}}, FindCase{"999\r", {}},
                             // An empty entry asks again; the query typed then is used.
                             FindCase{"\rkite\r", {"Bo Tran"}}),
                         [](const auto& info) { return testing::name_from_typed(info.param.typed); });

TEST(FindCommandTest, RecordFoundIsShownWithItsNumberOnRowsTenToThirteen) {
  CommandFixture f;
  f.set_list(kFixtureList);
  f.type("kite\r");
  EXPECT_FALSE(f.run(find_entries_command, ".f"));
  EXPECT_EQ(row_trimmed(f.console, 7), "Find: kite");
  EXPECT_EQ(row_trimmed(f.console, 10), "Entry found");
  EXPECT_EQ(row_trimmed(f.console, 11), "Number   : 5550109876");
  EXPECT_EQ(row_trimmed(f.console, 12), "Real Name: Bo Tran");
  EXPECT_EQ(row_trimmed(f.console, 13), "Handle   : Kite");
  EXPECT_EQ(row_trimmed(f.console, 24), kChoiceRow);
  EXPECT_EQ(colour_at(f.console, 7, 1), "15/0");
  EXPECT_EQ(colour_at(f.console, 7, 7), "9/0");  // typed in light blue
  EXPECT_EQ(colour_at(f.console, 10, 1), "13/0*");
  EXPECT_EQ(colour_at(f.console, 11, 12), "14/0");
}

TEST(FindCommandTest, ContinuePastTheLastRecordFoundEndsTheSearch) {
  CommandFixture f;
  f.set_list(kFixtureList);
  f.type("kite\rc");
  f.type_and_look(' ');
  EXPECT_TRUE(f.run(find_entries_command, ".f"));
  for (int row = 10; row <= 13; ++row) EXPECT_EQ(f.looked_row(0, row), "") << row;
  EXPECT_EQ(f.looked_row(0, 20), centred("End of Search."));
  EXPECT_EQ(f.looked_row(0, 24), centred("Press any key to continue"));
  EXPECT_FALSE(f.list.is_open());
}

TEST(FindCommandTest, QuitAtARecordFoundEndsAtOnce) {
  CommandFixture f;
  f.set_list(kFixtureList);
  f.type("lee\rQ");
  EXPECT_TRUE(f.run(find_entries_command, ".f"));
  EXPECT_EQ(row_trimmed(f.console, 20), "");
}

TEST(FindCommandTest, QAloneAtTheQueryEndsWithoutOpeningTheList) {
  for (const char* typed : {"Q\r", "q\r"}) {
    CommandFixture f;
    f.set_list(kFixtureList);
    f.type(typed);
    EXPECT_TRUE(f.run(find_entries_command, ".f")) << typed;
    EXPECT_EQ(f.disk.calls(FileOperation::kOpenForReading), 0) << typed;
  }
}

TEST(FindCommandTest, EmptyOrBlankEntryAsksAgainWithAMessage) {
  CommandFixture f;
  f.set_list(kFixtureList);
  f.type_and_look('\r');
  f.type("   \r");
  f.type_and_look('x');
  EXPECT_FALSE(f.run(find_entries_command, ".f"));
  EXPECT_EQ(f.looked_row(0, 24), kFindPromptRow);
  EXPECT_EQ(f.looked_row(0, 7), "Find:");
  EXPECT_EQ(f.looked_row(1, 24), centred("Type digits or part of a name! Q to exit"));
  EXPECT_EQ(f.looked_row(1, 7), "Find:");  // the blanks typed are gone
  EXPECT_EQ(f.disk.calls(FileOperation::kOpenForReading), 0);
}

TEST(FindCommandTest, MissingListRaisesFileNotFound) {
  CommandFixture f;
  f.type(".f\rann\r");
  f.type_and_look('A');
  f.run_loop_until_keys_run_out();
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - File Not Found"));
  EXPECT_EQ(row_trimmed(f.console, 7), "[DIALGUARD]>");
}

TEST(FindCommandTest, ListIsOnlyRead) {
  CommandFixture f;
  names_found(f, "555\r");
  EXPECT_EQ(f.list_bytes(), kFixtureList);
  EXPECT_EQ(f.disk.calls(FileOperation::kOpenForAppending), 0);
  EXPECT_EQ(f.disk.calls(FileOperation::kCreate), 0);
}

}  // namespace
}  // namespace dg
