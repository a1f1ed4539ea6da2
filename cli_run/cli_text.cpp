#include "cli_run/cli_text.h"

namespace dg {

CliText cli_text(const Invocation& invocation, const CliEnvironment& environment) {
  const std::string named = invocation.value_of("--encoding");
  const TextEncoding encoding = named == "cp437"                             ? TextEncoding::kCp437
                                : named == "utf8" || environment.locale_utf8 ? TextEncoding::kUtf8
                                                                             : TextEncoding::kCp437;
  return {encoding, output_form(encoding, environment.out_is_terminal, environment.locale_utf8),
          output_form(encoding, environment.err_is_terminal, environment.locale_utf8)};
}

}  // namespace dg
