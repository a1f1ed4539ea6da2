#pragma once
// The character cells of the 25 x 80 text screen, as the console model holds
// them and the terminal paints them.
#include <array>
#include <cstdint>

namespace dg {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
  std::uint8_t ch = ' ';        // a byte; the terminal shows non-ASCII bytes as glyphs
  std::uint8_t foreground = 7;  // 0 to 15
  bool blink = false;
  std::uint8_t background = 0;  // 0 to 7
  friend bool operator==(const Cell&, const Cell&) = default;
};

using CellRow = std::array<Cell, kScreenColumns>;
using CellGrid = std::array<CellRow, kScreenRows>;  // [row - 1][column - 1]

}  // namespace dg
