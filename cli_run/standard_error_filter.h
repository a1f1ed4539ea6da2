#pragma once
// Everything a command-line run writes on standard error passes through
// here, so that no message can carry a byte that drives the terminal: the
// outside text messages quote back (an unknown option, a file name, a
// column's name, a pattern) is shown as interchange/echoed_text.h has it,
// with the screen's glyphs when standard error is a terminal and \x escapes
// when it is a pipe or a file. The message makers (cli_messages.h) build
// their texts raw; this is the one place they are made safe.
//
// The locale is asked only when a byte needs it: a run whose messages are
// all printable ASCII never sets it up.
#include <memory>
#include <streambuf>

#include "cli_run/cli_environment.h"

namespace dg {

class StandardErrorFilter {
 public:
  // From here on, environment.err writes through the filter.
  explicit StandardErrorFilter(CliEnvironment& environment);
  // Writes what is still held back (a UTF-8 character cut short at the
  // end) and gives environment.err its own buffer back.
  ~StandardErrorFilter();
  StandardErrorFilter(const StandardErrorFilter&) = delete;
  StandardErrorFilter& operator=(const StandardErrorFilter&) = delete;

 private:
  class FilteringBuffer;
  std::ostream& err_;
  std::streambuf* own_buffer_;
  std::unique_ptr<FilteringBuffer> filter_;
};

}  // namespace dg
