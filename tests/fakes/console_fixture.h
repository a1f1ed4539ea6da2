#pragma once
// A test on the console model over a scripted terminal: keys typed ahead
// into terminal, the screen read back from console.
#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/fakes/scripted_terminal.h"

namespace dg::testing {

class ConsoleFixture : public ::testing::Test {
 protected:
  void expect_cursor(int row, int column) {
    EXPECT_EQ(console.cursor_row(), row);
    EXPECT_EQ(console.cursor_column(), column);
  }

  ScriptedTerminal terminal;
  FakeStopSignals signals;
  Console console{terminal, signals};
};

}  // namespace dg::testing
