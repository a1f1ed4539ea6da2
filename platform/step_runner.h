#pragma once
// A step is the smallest piece of work that the error trap can run again
// after a failure. Operations that consist of several steps (reading the
// three fields of a record, writing its three lines) take a StepRunner and
// hand it each step; the caller chooses how failures are met.
#include <exception>
#include <functional>
#include <utility>

#include "platform/raised_error.h"

namespace dg {

class StepRunner {
 public:
  virtual ~StepRunner() = default;
  // Runs the step; returns once it has succeeded. A step that raises is
  // run again or abandoned as the runner decides.
  virtual void run_step(const std::function<void()>& step) = 0;

  // The same, for steps on a hot path: a step that succeeds at once costs
  // a direct call, and only a failure goes through run_step.
  template <class Step>
  void run(Step&& step) {
    try {
      step();
    } catch (const RaisedError&) {
      // The runner sees the failure it missed, as it was thrown (its own
      // type too: a DataAfterEndMark stays one), then goes on by its rules.
      std::exception_ptr failure = std::current_exception();
      run_step([&] {
        if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
        step();
      });
    }
  }
};

// Runs each step once and lets its error pass to the caller, for work that
// the caller retries as a whole.
class StepsAsOne final : public StepRunner {
 public:
  void run_step(const std::function<void()>& step) override { step(); }
};

}  // namespace dg
