// StepRunner::run: a step that fails at once reaches the runner as it was
// thrown, so that a caller can still catch it by its own type.
#include <gtest/gtest.h>

#include "platform/raised_error.h"
#include "platform/step_runner.h"

namespace dg {
namespace {

// Runs a step again once after a failure it is shown, as Retry would.
class RetriesOnce final : public StepRunner {
 public:
  void run_step(const std::function<void()>& step) override {
    try {
      step();
    } catch (const NamesTheList& error) {
      seen_condition = error.condition();
      step();
    }
  }
  std::string seen_condition;
};

TEST(StepRunner, AFailureKeepsItsTypeOnItsWayToTheRunnerAndPastIt) {
  StepsAsOne as_one;
  try {
    as_one.run([] { throw NamesTheList("changes.log"); });
    FAIL() << "no failure";
  } catch (const NamesTheList& error) {
    EXPECT_EQ(error.context(), "changes.log");
  }
  RetriesOnce retries;
  int runs = 0;
  retries.run([&] {
    if (++runs == 1) throw NamesTheList("changes.log");
  });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(retries.seen_condition, "Names the Phone List Itself");
}

}  // namespace
}  // namespace dg
