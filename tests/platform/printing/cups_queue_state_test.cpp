// A print queue's state as the error a new listing meets there.
#include <gtest/gtest.h>

#include "platform/linux/printing/cups_queue_state.h"

namespace dg {
namespace {

// Each row's inner braces hold the queue's state, its reasons and whether it accepts jobs, all as
// text. Paper is looked for inside the reasons: "toner-low,media-empty" gives 27 though it is
// neither the first word nor the whole text, while "toner-low-warning" gives 0.
TEST(CupsQueueStateTest, QueueAttributesGiveTheListingsError) {
  const struct {
    const char* what;
    CupsQueueState state;
    int error_number;
  } cases[] = {
      {"idle and accepting", {"3", "none", "true"}, 0},
      {"printing another job", {"4", "none", "true"}, 0},
      {"attributes not reported at all", {"", "", ""}, 0},
      {"a warning that is not about paper", {"3", "toner-low-warning", "true"}, 0},
      {"out of paper", {"3", "media-empty-error", "true"}, 27},
      {"out of paper among other reasons", {"4", "toner-low,media-empty", "true"}, 27},
      {"stopped (disabled)", {"5", "paused", "true"}, 57},
      {"refusing jobs", {"3", "none", "false"}, 57},
      {"out of paper beats stopped", {"5", "media-empty-error", "false"}, 27},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the row's text tells which one
  // failed.
  for (const auto& c : cases) EXPECT_EQ(cups_queue_error(c.state), c.error_number) << c.what;
}

}  // namespace
}  // namespace dg
