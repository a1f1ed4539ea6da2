#pragma once
// The encoding a command-line run uses outside the list (--encoding, else
// UTF-8 in a UTF-8 locale and bytes in any other) and the form text from
// the list takes on each output stream.
#include <string>
#include <string_view>

#include "cli_run/cli_environment.h"
#include "cli_run/invocation.h"
#include "interchange/text_encoding.h"

namespace dg {

struct CliText {
  TextEncoding encoding;
  OutputForm out;  // standard output
  OutputForm err;  // standard error: messages that quote a record
  // A record's text as a message on standard error shows it.
  std::string quoted(std::string_view list_text) const { return shown(list_text, err); }
};

// reads_text_in: the run reads text from a file (import), which may be in
// cp1252 or latin1 too; any other run given one raises a usage CliFailure.
CliText cli_text(const Invocation& invocation, const CliEnvironment& environment, bool reads_text_in = false);

}  // namespace dg
