#pragma once
// The encoding a command-line run uses outside the list (--encoding, else
// UTF-8 in a UTF-8 locale and bytes in any other) and the form text from
// the list takes on each output stream. The locale is asked only when an
// answer needs it: a run whose text is all printable ASCII (a check of a
// number nobody has) never sets it up.
#include <optional>
#include <string>
#include <string_view>

#include "cli_run/cli_environment.h"
#include "cli_run/invocation.h"
#include "interchange/text_encoding.h"
#include "store/list/phone_record.h"

namespace dg {

class CliText {
 public:
  // named: --encoding's choice, if it made one; environment outlives this.
  CliText(std::optional<TextEncoding> named, const CliEnvironment& environment);

  TextEncoding encoding() const;
  OutputForm out() const;  // standard output
  OutputForm err() const;  // standard error: messages that quote a record
  // The encoding to read an argument in: --encoding's, else UTF-8 for
  // text that is well-formed UTF-8, whatever the locale (a BBS event runs
  // with none set, and the list is code page 437 inside, UTF-8 outside),
  // else the locale's. Printable ASCII reads the same in either, and is
  // read without asking the locale.
  TextEncoding encoding_for(std::string_view entered) const;
  // The same for a record's three texts together.
  TextEncoding encoding_for(const PhoneRecord& entered) const;
  // A record's text as a message on standard error shows it.
  std::string quoted(std::string_view list_text) const { return shown(list_text, err()); }

 private:
  OutputForm form_for(bool is_terminal) const;

  std::optional<TextEncoding> named_;
  const CliEnvironment* environment_;
};

// reads_text_in: the run reads text from a file (import), which may be in
// cp1252 or latin1 too; any other run given one raises a usage CliFailure.
CliText cli_text(const Invocation& invocation, const CliEnvironment& environment, bool reads_text_in = false);

}  // namespace dg
