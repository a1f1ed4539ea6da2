#pragma once
// How an operation under test ended: the error number it raised, or the
// exit status it ended the run with.
#include <functional>

#include "platform/program_exit.h"
#include "platform/raised_error.h"

namespace dg::testing {

// The error number that action raises, or 0 when it raises none.
inline int error_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const RaisedError& error) {
    return error.number();
  }
  return 0;
}

// The exit status that action ends the run with, or -1 when it does not.
inline int exit_status_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramExit& exit) {
    return exit.status();
  }
  return -1;
}

}  // namespace dg::testing
