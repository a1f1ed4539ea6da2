#pragma once
// A StepRunner for tests that stands in for the operator at the error trap:
// a failed step is run again while retries remain, and abandoned with
// CommandAbandoned after that. Every error number it meets is kept.
#include <functional>
#include <vector>

#include "errors/error_trap.h"
#include "platform/raised_error.h"
#include "platform/step_runner.h"

namespace dg::testing {

class ScriptedSteps final : public StepRunner {
 public:
  explicit ScriptedSteps(int retries = 0) : retries_(retries) {}
  // Runs action each time before a failed step is run again (while the
  // operator would be looking at the error, say).
  void before_retry(std::function<void()> action) { before_retry_ = std::move(action); }

  void run_step(const std::function<void()>& step) override {
    for (;;) {
      try {
        step();
        return;
      } catch (const RaisedError& error) {
        errors_.push_back(error.number());
        if (retries_ == 0) throw CommandAbandoned();
        --retries_;
        if (before_retry_) before_retry_();
      }
    }
  }

  const std::vector<int>& errors() const { return errors_; }

 private:
  int retries_;
  std::function<void()> before_retry_;
  std::vector<int> errors_;
};

}  // namespace dg::testing
