#pragma once
// The screen and keyboard as the core sees them. The core keeps the screen
// model; a Terminal only shows finished cells and hands keys back, so the
// core can run against a scripted fake as well as a real terminal.
#include <optional>

#include "platform/cells.h"
#include "platform/key.h"

namespace dg {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the cells and the cursor (1-based). Called before every key wait
  // and, at a bounded rate, while long work runs.
  virtual void present(const CellGrid& cells, int cursor_row, int cursor_column) = 0;

  // Waits up to timeout_ms for one key; nothing when none came. Keys come
  // in the order they were pressed and none is lost.
  virtual std::optional<Key> read_key(int timeout_ms) = 0;

  // Drops every key typed ahead (the program is ending on a break).
  virtual void discard_typeahead() = 0;

  // True when enough time has passed since the last present() that another
  // one is due while work goes on. Cheap: called every few hundred writes.
  virtual bool repaint_due() = 0;
};

}  // namespace dg
