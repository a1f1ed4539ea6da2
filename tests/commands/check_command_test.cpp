// The Check command on the in-memory screen: number entry, the scan under
// the error trap, the match display and its choice, the end of the search.
#include "commands/check_command.h"

#include <gtest/gtest.h>

#include "tests/commands/command_fixture.h"
#include "tests/fakes/sample_records.h"
#include "tests/fakes/screen_text.h"
#include "tests/fakes/test_names.h"

namespace dg {
namespace {

using testing::centred;
using testing::colour_at;
using testing::CommandFixture;
using testing::FileOperation;
using testing::kAnnLines;
using testing::kBoLines;
using testing::row_trimmed;
using testing::stored;

const std::string kCyOnAnnsNumber = stored("5550101234", "Cy Dahl", "Owl");

const std::string kSearchingRow = centred("Searching...");
const std::string kEndOfSearchRow = centred("End of Search.");
const std::string kAnyKeyRow = centred("Press any key to continue");
const std::string kChoiceRow = centred("[C]ontinue search   [Q]uit search");

TEST(CheckCommandTest, NoMatchSearchesEveryRecordThenEndsTheSearch) {
  CommandFixture f;
  f.set_list(kAnnLines + kBoLines);
  std::string at_close;
  f.watched.on_reading_closed([&] { at_close = row_trimmed(f.console, 24); });
  f.type("5550000000\r");
  f.type_and_look(' ');
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(at_close, kSearchingRow);  // one band per record not matching
  EXPECT_EQ(f.looked_row(0, 7), "Number: 5550000000");
  EXPECT_EQ(f.looked_row(0, 10), "");
  EXPECT_EQ(f.looked_row(0, 20), kEndOfSearchRow);
  EXPECT_EQ(f.looked_row(0, 24), kAnyKeyRow);
  EXPECT_EQ(colour_at(f.console, 20, 40), "9/0*");  // blinking light blue
  EXPECT_FALSE(f.list.is_open());
}

TEST(CheckCommandTest, MatchShowsRealNameAndHandleOnRowsTenToTwelve) {
  CommandFixture f;
  f.set_list(kBoLines + kAnnLines);
  f.type("5550101234\r");
  EXPECT_FALSE(f.run(check_command, ".c"));  // waits at the choice
  EXPECT_EQ(row_trimmed(f.console, 10), "Number found");
  EXPECT_EQ(row_trimmed(f.console, 11), "Real Name: Ann Lee");
  EXPECT_EQ(row_trimmed(f.console, 12), "Handle   : Quill");
  EXPECT_EQ(row_trimmed(f.console, 24), kChoiceRow);
  EXPECT_EQ(colour_at(f.console, 10, 1), "13/0*");  // blinking light magenta
  EXPECT_EQ(colour_at(f.console, 11, 1), "7/0");
  EXPECT_EQ(colour_at(f.console, 11, 12), "14/0");  // the data in yellow
  EXPECT_EQ(colour_at(f.console, 12, 12), "14/0");
  EXPECT_EQ(colour_at(f.console, 24, 1), "14/4");
  EXPECT_TRUE(f.list.is_open());  // held open across the wait
}

// A number typed with a leading double quote is stored as its nearest
// text ('555010123); Check compares in that form, so finds it.
TEST(CheckCommandTest, ANumberStoredAsItsNearestTextIsFound) {
  CommandFixture f;
  f.set_list(kBoLines + stored("'555010123", "Di Wren", "Finch"));
  f.type("\"555010123\r");
  EXPECT_FALSE(f.run(check_command, ".c"));
  EXPECT_EQ(row_trimmed(f.console, 10), "Number found");
  EXPECT_EQ(row_trimmed(f.console, 11), "Real Name: Di Wren");
}

TEST(CheckCommandTest, ContinueShowsEachMatchInFileOrderThenEndsTheSearch) {
  CommandFixture f;
  f.set_list(kAnnLines + kBoLines + kCyOnAnnsNumber);
  f.type("5550101234\r");
  f.type_and_look('C');
  f.type_and_look('c');
  f.type_and_look(' ');
  EXPECT_TRUE(f.run(check_command, ".c"));
  ASSERT_EQ(f.looks().size(), 3u);
  EXPECT_EQ(f.looked_row(0, 11), "Real Name: Ann Lee");
  EXPECT_EQ(f.looked_row(1, 11), "Real Name: Cy Dahl");
  EXPECT_EQ(f.looked_row(1, 12), "Handle   : Owl");
  // After the second C the rows are blank again and the search has ended.
  for (int row : {10, 11, 12}) EXPECT_EQ(f.looked_row(2, row), "") << row;
  EXPECT_EQ(f.looked_row(2, 20), kEndOfSearchRow);
}

TEST(CheckCommandTest, QuitAtAMatchEndsAtOnceWithoutEndOfSearchOrKeyWait) {
  CommandFixture f;
  f.set_list(kAnnLines + kBoLines);
  f.type("5550101234\rq");
  EXPECT_TRUE(f.run(check_command, ".c"));  // no key wait after Q
  EXPECT_EQ(row_trimmed(f.console, 20), "");
  EXPECT_EQ(row_trimmed(f.console, 24), kChoiceRow);
  EXPECT_TRUE(f.list.is_open());  // the command loop closes it
}

TEST(CheckCommandTest, EmptyListEndsTheSearchAtOnceWithoutSearching) {
  CommandFixture f;
  f.set_list("");
  std::string row_24_at_close;
  std::string row_20_at_close;
  f.watched.on_reading_closed([&] {
    row_24_at_close = row_trimmed(f.console, 24);
    row_20_at_close = row_trimmed(f.console, 20);
  });
  f.type("5550101234\r ");
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(row_24_at_close, centred("Input 10 digit phone number. Q to exit."));
  EXPECT_EQ(row_20_at_close, kEndOfSearchRow);  // written before the close
}

TEST(CheckCommandTest, QuitAtTheNumberOpensNothing) {
  CommandFixture f;
  f.set_list(kAnnLines);
  f.type("Q\r");
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(f.disk.calls(FileOperation::kOpenForReading), 0);
}

TEST(CheckCommandTest, WrongLengthKeepsTheMessageUntilTheScanWritesRowTwentyFour) {
  CommandFixture f;
  f.set_list("");
  f.type("55501012345\r");  // 11 characters
  f.type_and_look('5');
  EXPECT_FALSE(f.run(check_command, ".c"));
  EXPECT_EQ(f.looked_row(0, 7), "Number: ##########");
  EXPECT_EQ(f.looked_row(0, 24), centred("Number must be 10 digits only! Q to exit"));
}

// The command loop, so that Abort lands back at the main screen.
TEST(CheckCommandTest, MissingListRaisesFileNotFoundAndAbortReturnsToTheMainScreen) {
  CommandFixture f;
  f.type(".c\r5550101234\r");
  f.type_and_look('a');
  f.run_loop_until_keys_run_out();
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - File Not Found"));
  EXPECT_EQ(f.looked_row(0, 24), centred("[R]etry or [A]bort"));
  EXPECT_EQ(row_trimmed(f.console, 7), "[DIALGUARD]>");
  EXPECT_EQ(row_trimmed(f.console, 23), "");
  EXPECT_FALSE(f.list.is_open());
}

TEST(CheckCommandTest, DamagedLastRecordFailsWithUnprintableAgainOnRetry) {
  CommandFixture f;
  f.set_list(kAnnLines + "5550109876\r\nBo Tran\r\nKi");  // no line end after the handle
  f.type(".c\r5550109876\r");
  f.type_and_look('R');
  f.type_and_look('A');
  f.run_loop_until_keys_run_out();
  ASSERT_EQ(f.looks().size(), 2u);
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - Unprintable"));
  EXPECT_EQ(f.looked_row(1, 23), centred("ERROR - Unprintable"));  // the retry met the same end
  EXPECT_EQ(f.looked_row(1, 10), "");                              // the damaged record was never shown
  EXPECT_EQ(row_trimmed(f.console, 7), "[DIALGUARD]>");
  EXPECT_FALSE(f.list.is_open());
}

// Reads hand out three bytes at a time, so the nth read is the one that
// needs byte 3(n - 1): a fault there hits the step reading that byte.
struct FaultCase {
  const char* step;
  int failing_read;
};

class CheckRetryTest : public ::testing::TestWithParam<FaultCase> {};

// Reads of the Check as far as the match on Bo's record, without faults.
int reads_to_bo_without_faults() {
  CommandFixture f;
  f.set_list(kAnnLines + kBoLines);
  f.disk.cap_reads(3);
  f.type("5550109876\r");
  EXPECT_FALSE(f.run(check_command, ".c"));
  return f.disk.calls(FileOperation::kRead);
}

TEST_P(CheckRetryTest, RetryRepeatsOnlyTheFailedStepAndTheRecordComesOutWhole) {
  CommandFixture f;
  f.set_list(kAnnLines + kBoLines);  // Bo's record is bytes 28 to 54
  f.disk.cap_reads(3);
  f.disk.fail_call(FileOperation::kRead, GetParam().failing_read, 72);
  f.type("5550109876\r");
  f.type_and_look('r');
  EXPECT_FALSE(f.run(check_command, ".c"));
  ASSERT_EQ(f.looks().size(), 1u);
  EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - Disk Media Error"));
  EXPECT_EQ(row_trimmed(f.console, 23), "");
  EXPECT_EQ(row_trimmed(f.console, 11), "Real Name: Bo Tran");
  EXPECT_EQ(row_trimmed(f.console, 12), "Handle   : Kite");
  // Nothing read before the fault was read again: the failed read is the
  // only one more than a run without the fault makes.
  EXPECT_EQ(f.disk.calls(FileOperation::kRead), reads_to_bo_without_faults() + 1);
}

INSTANTIATE_TEST_SUITE_P(FaultInEachStep, CheckRetryTest,
                         ::testing::Values(FaultCase{"end test before the record",
                                                     10},                     // bytes 27-29: the LF, then 55
                                           FaultCase{"number field", 11},     // bytes 30-32
                                           FaultCase{"real name field", 15},  // bytes 42-44: "Tra"
                                           FaultCase{"handle field", 17}),    // bytes 48-50: LF, "Ki"
                         [](const auto& info) {
                           std::string name = info.param.step;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

// A long list read in refills of 4 KiB: the records between refills are
// passed over in bulk, the one across each refill is read field by field.
// A refill that fails is the one step retried; the screen at the fault is
// the one a scan of each record on its own would show.
TEST(CheckCommandTest, AReadFailingBetweenBulkRunsIsRetriedAloneAndTheScanGoesOn) {
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += stored(std::to_string(5550000000 + i), "Caller", "Handle");
  bytes += kBoLines;
  auto reads_to_bo = [&](int failing_read) {
    CommandFixture f;
    f.set_list(bytes);
    f.disk.cap_reads(4096);
    if (failing_read != 0) f.disk.fail_call(FileOperation::kRead, failing_read, 72);
    f.type("5550109876\r");
    if (failing_read != 0) f.type_and_look('r');
    EXPECT_FALSE(f.run(check_command, ".c"));
    EXPECT_EQ(row_trimmed(f.console, 11), "Real Name: Bo Tran");
    EXPECT_EQ(row_trimmed(f.console, 12), "Handle   : Kite");
    if (failing_read != 0) {
      EXPECT_EQ(f.looks().size(), 1u);
      EXPECT_EQ(f.looked_row(0, 23), centred("ERROR - Disk Media Error"));
      EXPECT_EQ(f.looked_row(0, 20), "");  // the search went on after the fault
    }
    return f.disk.calls(FileOperation::kRead);
  };
  const int without_fault = reads_to_bo(0);
  EXPECT_GT(without_fault, 10);
  EXPECT_EQ(reads_to_bo(5), without_fault + 1);
}

// The match rule: same length, same bytes, nothing trimmed or folded.
struct MatchCase {
  const char* entered;
  std::vector<std::string> names_shown;
};

class CheckMatchRuleTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(CheckMatchRuleTest, ShowsExactlyTheRecordsWithTheSameBytes) {
  CommandFixture f;
  f.set_list(stored("555-010-12", "Hyphens", "h") + stored("555ABC1234", "Capitals", "c") +
             stored("\" 555010123\"", "Leading blank", "b") + stored("5550101234", "Digits", "d"));
  std::vector<std::string> shown;
  f.type(GetParam().entered);
  f.type("\r");
  f.continue_at_every_match(5, 11, shown);
  EXPECT_TRUE(f.run(check_command, ".c"));
  EXPECT_EQ(shown, GetParam().names_shown) << '"' << GetParam().entered << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, CheckMatchRuleTest,
                         ::testing::Values(MatchCase{"555-010-12", {"Hyphens"}},  // hyphens are part of the number
                                           MatchCase{"5550101234",
                                                     {"Digits"}},  // and digits alone match only digits
                                           MatchCase{"555ABC1234", {"Capitals"}},       // letters as typed
                                           MatchCase{"555abc1234", {}},                 // letter case counts
                                           MatchCase{" 555010123", {"Leading blank"}},  // the blank is not trimmed
                                           MatchCase{"555010123 ", {}}),                // nor added at the end
                         [](const auto& info) { return testing::name_from_typed(info.param.entered); });

}  // namespace
}  // namespace dg
