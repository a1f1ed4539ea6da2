#pragma once
// Thrown to end the run from wherever the decision falls (Quit, a break, a
// termination signal, an error the trap cannot take). Unwinding closes the
// phone list; main() restores the terminal and exits with the status.
#include <exception>

namespace dg {

namespace exit_status {
inline constexpr int kQuit = 0;
inline constexpr int kUnhandledError = 1;
inline constexpr int kBreak = 130;
}  // namespace exit_status

class ProgramExit : public std::exception {
 public:
  explicit ProgramExit(int status) : status_(status) {}
  int status() const { return status_; }
  const char* what() const noexcept override { return "program exit"; }

 private:
  int status_;
};

// Thrown by a key wait when the session's time is up (a door's caller has
// run out of time, or has been idle too long): the shell leaves through the
// goodbye screen, and the run ends as after Quit.
class SessionTimeUp : public ProgramExit {
 public:
  SessionTimeUp() : ProgramExit(exit_status::kQuit) {}
  const char* what() const noexcept override { return "session time up"; }
};

}  // namespace dg
