#pragma once
// The one handler of run-time errors. A step run under the trap that raises
// shows its message on row 23 and "[R]etry or [A]bort" on row 24: Retry runs
// the same step again, Abort abandons the command (CommandAbandoned, caught
// only by the command loop). An error raised while the trap is handling one,
// or before it is in force, ends the run with the one-line "Error" report.
#include <exception>
#include <functional>
#include <string>

#include "console/console.h"
#include "platform/step_runner.h"

namespace dg {

// Carries the operator's Abort from the failed step to the command loop.
class CommandAbandoned : public std::exception {
 public:
  const char* what() const noexcept override { return "command abandoned"; }
};

class ErrorTrap final : public StepRunner {
 public:
  explicit ErrorTrap(Console& console) : console_(console) {}

  void put_in_force() { in_force_ = true; }
  bool in_force() const { return in_force_; }
  bool handling() const { return handling_; }

  // Runs step until it succeeds or the operator aborts.
  void run_step(const std::function<void()>& step) override;

  // Shows error number and asks: returns on Retry, throws CommandAbandoned
  // on Abort. Ends the run when the trap cannot take the error.
  void handle(int number);
  // The same with a message of its own in place of the table's.
  void handle(int number, const std::string& message);

 private:
  [[noreturn]] void end_run(int number);

  Console& console_;
  bool in_force_ = false;
  bool handling_ = false;
};

// Writes "Error n" on a new row in light grey on black and ends the run
// with the unhandled-error status.
[[noreturn]] void report_unhandled_error(Console& console, int number);

}  // namespace dg
