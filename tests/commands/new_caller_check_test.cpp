/*
 * Runs the new caller check against an in-memory disk and scripted keys, then compares its answer
 * with the bytes left in the list file and, in the first test, the screen. The fixture supplies
 * the ban file, and its helper queues the keys, opens the list and bans afresh and makes one call.
 * Both tests loop over tables of cases on one fixture, so each pass sets the list again before it
 * calls the helper.
 */
#include "commands/new_caller_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/step_runner.h"
#include "tests/commands/screen_fixture.h"

namespace dg {
namespace {

using testing::stored;

class NewCallerCheckTest : public ::testing::Test, public testing::ScreenFixture {
 protected:
  NewCallerCheckTest() {
    set_list(stored("5550109876", "Bo Tran", "Kite"));
    // The digits 555030 begin 5550301111, which is refused, but not 5550101234 or 5550100000,
    // which must stay free to be added.
    disk.set_file("DGBANS.DAT", "555-030^\tknown trouble\r\n");
  }

  NewCallerAnswer check(std::string_view typed, NumberEntry entry = NumberEntry::kTenCharacters) {
    type(typed);
    PhoneList list(disk);
    const BanFile bans(disk, std::string("DGBANS.DAT"));
    StepsAsOne steps;
    NewCallerCheck check{console, list, &bans, nullptr, steps};
    return check_new_caller(check, "Jane Caller", "Night Owl", entry);
  }

  // A centred row's text.
  std::string band(int row) const {
    const std::string text = testing::row_trimmed(console, row);
    // On a blank row the search gives npos; the min turns it into the row's length, so substr
    // returns an empty string instead of throwing.
    return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
  }
};

TEST_F(NewCallerCheckTest, ANewNumberAddsTheCallerAKnownOrBannedOneNothing) {
  struct Case {
    std::string typed;
    NewCallerAnswer answer;
    std::string added;
    std::string shown;
    const char* why;
  };
  const Case cases[] = {
      {"5550101234\r", NewCallerAnswer::kAdded, stored("5550101234", "Jane Caller", "Night Owl"),
       "Thank you: your number is on the list now.", "a new number"},
      {"5550109876\r", NewCallerAnswer::kOnTheList, "", "That number is on this board's list already.",
       "the number of a record"},
      {"5550301111\r", NewCallerAnswer::kBanned, "", "That number may not call this board.",
       "a number the ban's digits begin"},
  };
  for (const Case& c : cases) {
    // The first case appends a record, which would otherwise still be there when the next case
    // compares the whole file.
    set_list(stored("5550109876", "Bo Tran", "Kite"));
    EXPECT_EQ(check(c.typed), c.answer) << c.why;
    EXPECT_EQ(list_bytes(), stored("5550109876", "Bo Tran", "Kite") + c.added) << c.why;
    EXPECT_EQ(band(12), c.shown) << c.why;
    EXPECT_EQ(band(24), "Press any key to continue") << c.why;
  }
}

TEST_F(NewCallerCheckTest, AnEntryThatIsNoNumberAsksAgain) {
  struct Case {
    std::string first;
    NumberEntry entry;
    std::string stored_number;  // 5550100000, typed next, when the first entry was refused
    const char* why;
  };
  const Case cases[] = {
      {"555-010-12", NumberEntry::kTenCharacters, "555-010-12", "10 characters, as the Add takes them"},
      {"55501012345", NumberEntry::kTenCharacters, "5550100000", "11 characters"},
      {"(555) 010-1234", NumberEntry::kTenDigits, "5550101234", "punctuation, 10 digits kept"},
      {"555.010.1234", NumberEntry::kTenDigits, "5550101234", "dots"},
      {"+1 555 010 1234", NumberEntry::kTenDigits, "5550100000", "11 digits"},
      {"555-010-123x", NumberEntry::kTenDigits, "5550100000", "a letter"},
  };
  for (const Case& c : cases) {
    // Three rows end up storing 5550100000, so a record left by one would make the next find its
    // number already listed.
    set_list("");
    // The expected number doubles as the flag, so no row may expect 5550100000 from its first
    // entry. For 55501012345 the script becomes that entry, Enter, 5550100000, Enter.
    const bool refused = c.stored_number == "5550100000";
    EXPECT_EQ(check(c.first + (refused ? "\r5550100000\r" : "\r"), c.entry), NewCallerAnswer::kAdded) << c.why;
    EXPECT_EQ(list_bytes(), stored(c.stored_number, "Jane Caller", "Night Owl")) << c.why;
  }
}

}  // namespace
}  // namespace dg
