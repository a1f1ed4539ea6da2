/*
 * Checks the smallest usable screen, 24 rows by 80 columns, and the one-line message for anything
 * smaller.
 */
#include "platform/linux/terminal/terminal_size.h"

#include <gtest/gtest.h>

namespace dg {
namespace {

TEST(TerminalSize, EightyByTwentyFourIsEnough) {
  EXPECT_FALSE(terminal_size_problem(24, 80));
  EXPECT_FALSE(terminal_size_problem(25, 80));
  EXPECT_FALSE(terminal_size_problem(50, 132));
}

TEST(TerminalSize, ASmallerTerminalIsToldTheSizeNeeded) {
  // One row short, one column short, then both, so each limit is tested alone.
  for (auto [rows, columns] : {std::pair{23, 80}, std::pair{24, 79}, std::pair{10, 40}}) {
    const std::optional<std::string> problem = terminal_size_problem(rows, columns);
    ASSERT_TRUE(problem) << columns << " x " << rows;
    EXPECT_NE(problem->find("80 columns and 24 rows"), std::string::npos) << *problem;
    // The message puts columns first although the call takes rows first: (23, 80) reads "80 x 23".
    EXPECT_NE(problem->find(std::to_string(columns) + " x " + std::to_string(rows)), std::string::npos)
        << *problem;
    EXPECT_EQ(problem->find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace dg
