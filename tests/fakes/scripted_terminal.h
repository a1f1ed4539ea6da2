#pragma once
// A terminal for tests: keys come from a script, presents are counted and
// the last presented screen kept. Running out of keys throws KeysExhausted,
// so a test that waits where it should not fails loudly instead of hanging.
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "platform/stop_signals.h"
#include "platform/terminal.h"

namespace dg::testing {

class KeysExhausted : public std::runtime_error {
 public:
  KeysExhausted() : std::runtime_error("the program waited for a key the script does not have") {}
};

class ScriptedTerminal : public Terminal {
 public:
  // Each character becomes one key; '\r' or '\n' is Enter.
  void type(std::string_view text);
  void enter() { press(Key::character(13)); }
  void press(Key key) { keys_.push_back(ScriptedKey{key, {}}); }
  // Runs action just before the key now last in the script is handed out.
  void before_last_key(std::function<void()> action);
  std::size_t keys_left() const { return keys_.size(); }

  void present(const CellGrid& cells, int cursor_row, int cursor_column) override;
  std::optional<Key> read_key(int timeout_ms) override;
  void discard_typeahead() override;
  bool repaint_due() override { return repaint_due_; }

  int presents() const { return presents_; }
  const CellGrid& presented() const { return presented_; }
  int discards() const { return discards_; }
  void set_repaint_due(bool due) { repaint_due_ = due; }

 private:
  struct ScriptedKey {
    Key key;
    std::function<void()> before;
  };
  std::deque<ScriptedKey> keys_;
  CellGrid presented_{};
  int presents_ = 0;
  int discards_ = 0;
  bool repaint_due_ = false;
};

class FakeStopSignals : public StopSignals {
 public:
  bool break_marked() override { return break_marked_; }
  int termination_requested() override { return termination_signal_; }
  void mark_break() { break_marked_ = true; }
  void request_termination(int signal_number) { termination_signal_ = signal_number; }

 private:
  bool break_marked_ = false;
  int termination_signal_ = 0;
};

}  // namespace dg::testing
