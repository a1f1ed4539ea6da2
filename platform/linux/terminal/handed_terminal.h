#pragma once
// A terminal the full-screen program owns for its run: one it can hand to
// a child program and take back, and leave with the last screen in view.
#include "platform/cells.h"
#include "platform/terminal.h"

namespace dg {

class HandedTerminal : public Terminal {
 public:
  // Hands the terminal to a child program, and takes it back afterwards
  // with the whole model painted afresh.
  virtual void release() = 0;
  virtual void reclaim() = 0;

  // Leaves the model's last state in view; called once on every way out,
  // later calls do nothing.
  virtual void shutdown(const CellGrid& cells, int cursor_row, int cursor_column) = 0;
};

}  // namespace dg
