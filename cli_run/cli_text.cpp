#include "cli_run/cli_text.h"

#include "cli_run/cli_failure.h"

namespace dg {

CliText cli_text(const Invocation& invocation, const CliEnvironment& environment, bool reads_text_in) {
  const std::string named = invocation.value_of("--encoding");
  TextEncoding encoding = environment.locale_utf8 ? TextEncoding::kUtf8 : TextEncoding::kCp437;
  if (!named.empty()) encoding = text_encoding_named(named).value_or(encoding);
  if (!reads_text_in && encoding != TextEncoding::kUtf8 && encoding != TextEncoding::kCp437) {
    throw usage_failure("--encoding " + named + " is for the text import reads; here: utf8 or cp437");
  }
  return {encoding, output_form(encoding, environment.out_is_terminal, environment.locale_utf8),
          output_form(encoding, environment.err_is_terminal, environment.locale_utf8)};
}

}  // namespace dg
