/*
 * Fills the phone list by joining the stored form of the records into one byte string, and runs
 * the View command from the main screen; tests must type their keys before run_view.
 */
#include "tests/commands/view_fixture.h"

#include <cstdio>

#include "commands/view_command.h"

namespace dg::testing {

void ViewFixture::set_list(const std::vector<PhoneRecord>& records) {
  std::string bytes;
  for (const PhoneRecord& record : records) bytes += stored(record);
  set_list(std::move(bytes));
}

ViewOutcome ViewFixture::run_view() {
  show_main_screen_with(".v");
  return outcome_of(view_command, context);
}

std::vector<PhoneRecord> numbered_records(int count) {
  std::vector<PhoneRecord> records;
  for (int n = 1; n <= count; ++n) {
    char number[16];
    // Five padded digits keep the number at ten characters up to record 99999.
    std::snprintf(number, sizeof number, "55501%05d", n);
    records.push_back(PhoneRecord{number, "Caller " + std::to_string(n), "Handle " + std::to_string(n)});
  }
  return records;
}

}  // namespace dg::testing
