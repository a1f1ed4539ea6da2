// The full-screen notice of a wait for another process's lock, and the
// stop requests that end such a wait.
#include "commands/lock_wait_notice.h"

#include <gtest/gtest.h>

#include <chrono>

#include "console/centred_band.h"
#include "tests/fakes/console_fixture.h"
#include "tests/fakes/outcomes.h"
#include "tests/fakes/screen_text.h"

namespace dg {
namespace {

using std::chrono::milliseconds;
using testing::centred_row;
using testing::colour_at;
using testing::exit_status_of;
using testing::row_text;

class LockWaitNoticeTest : public testing::ConsoleFixture {
 protected:
  // A Check in the middle of its scan: a prompt on row 24, the cursor and
  // colour where the scan left them.
  void SetUp() override {
    write_centred_at(console, 7, "0300[DIALGUARD]> .c");
    write_centred_at(console, kPromptRow, "2804Searching...");
    console.move_cursor(10, 5);
    console.set_colour(8, 0);
    before = console.cells();
  }
  void expect_as_before() {
    EXPECT_EQ(console.cells(), before);
    expect_cursor(10, 5);
    EXPECT_EQ(console.foreground(), 8);
    EXPECT_EQ(console.background(), 0);
  }

  LockWaitNotice notice{console};
  CellGrid before{};
};

TEST_F(LockWaitNoticeTest, ShowsAfterHalfASecondAndLeavesNoTrace) {
  notice.still_waiting(milliseconds(10));
  notice.still_waiting(milliseconds(499));
  expect_as_before();
  const int presents = terminal.presents();

  notice.still_waiting(milliseconds(500));
  EXPECT_EQ(row_text(console, kPromptRow), centred_row("Waiting for the list..."));
  EXPECT_EQ(colour_at(console, kPromptRow, 1), "14/4");
  EXPECT_EQ(terminal.presents(), presents + 1) << "shown at once, not at the next key wait";
  EXPECT_EQ(terminal.presented()[kPromptRow - 1], console.cells()[kPromptRow - 1]);
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row != kPromptRow) {
      EXPECT_EQ(console.cells()[row - 1], before[row - 1]) << "row " << row;
    }
  }
  notice.still_waiting(milliseconds(3000));
  EXPECT_EQ(terminal.presents(), presents + 1);

  notice.wait_over();
  expect_as_before();
  EXPECT_EQ(terminal.presented(), before);
}

TEST_F(LockWaitNoticeTest, ShortWaitIsOverWithoutAnyChange) {
  notice.still_waiting(milliseconds(200));
  const int presents = terminal.presents();
  notice.wait_over();
  expect_as_before();
  EXPECT_EQ(terminal.presents(), presents);
}

struct StopCase {
  const char* name;
  int waited_ms;      // when the request is heard
  bool notice_shown;  // the wait had shown its notice before
  int signal_number;  // 0: the break key
  int status;         // how the run ends then; -1: it waits on
};

class LockWaitStopTest : public LockWaitNoticeTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(LockWaitStopTest, EndsTheWaitAsAtAPrompt) {
  const StopCase& c = GetParam();
  if (c.notice_shown) notice.still_waiting(milliseconds(600));
  if (c.signal_number == 0) {
    signals.mark_break();
  } else {
    signals.request_termination(c.signal_number);
  }
  EXPECT_EQ(exit_status_of([&] { notice.still_waiting(milliseconds(c.waited_ms)); }), c.status);
  if (c.status == -1) {
    expect_as_before();  // nothing written yet: the break waits for the next text
  } else {
    notice.wait_over();  // as the wait's end does, however it ends
    expect_as_before();
  }
  EXPECT_EQ(terminal.discards(), c.signal_number == 0 && c.status == 130 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, LockWaitStopTest,
                         ::testing::Values(
                             // A hang-up or SIGTERM ends the wait at once, shown or not.
                             StopCase{"HangUpBeforeTheNotice", 20, false, 1, 129},
                             StopCase{"TerminateBeforeTheNotice", 20, false, 15, 143},
                             StopCase{"TerminateWhileTheNoticeShows", 700, true, 15, 143},
                             // The break acts at the next text written: the notice.
                             StopCase{"BreakBeforeTheNoticeWaitsForIt", 100, false, 0, -1},
                             StopCase{"BreakAtTheNoticeEndsBeforeItIsWritten", 500, false, 0, 130},
                             StopCase{"BreakWhileTheNoticeShows", 700, true, 0, 130}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dg
