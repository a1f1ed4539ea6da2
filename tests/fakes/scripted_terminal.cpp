/*
 * Hands the program its keys from a queue and keeps the last screen presented; reading from an
 * empty queue throws.
 */
#include "tests/fakes/scripted_terminal.h"

namespace dg::testing {

void ScriptedTerminal::type(std::string_view text) {
  for (char c : text) {
    press(Key::character(c == '\n' ? 13 : static_cast<std::uint8_t>(c)));
  }
}

void ScriptedTerminal::before_last_key(std::function<void()> action) {
  if (keys_.empty()) throw std::logic_error("before_last_key with an empty script");
  keys_.back().before = std::move(action);
}

void ScriptedTerminal::present(const CellGrid& cells, int, int) {
  presented_ = cells;
  ++presents_;
}

std::optional<Key> ScriptedTerminal::read_key(int) {
  if (keys_.empty()) throw KeysExhausted();
  ScriptedKey next = std::move(keys_.front());
  keys_.pop_front();
  // The key has already left the queue, so an action that presses or discards keys affects just
  // those after it.
  if (next.before) next.before();
  return next.key;
}

void ScriptedTerminal::discard_typeahead() {
  keys_.clear();
  ++discards_;
}

}  // namespace dg::testing
