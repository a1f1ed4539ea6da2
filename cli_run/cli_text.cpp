/*
 * Settles which encoding command-line text is read in and which form it takes on each output
 * stream. cli_text turns the option into an optional choice; the object keeps that with a pointer
 * to the environment and works out each answer afresh from the two. A named encoding wins
 * everywhere, before the text or the locale is looked at.
 */
#include "cli_run/cli_text.h"

#include "cli_run/cli_failure.h"

namespace dg {

CliText::CliText(std::optional<TextEncoding> named, const CliEnvironment& environment)
    : named_(named), environment_(&environment) {}

TextEncoding CliText::encoding() const {
  if (named_) return *named_;
  return environment_->locale_utf8() ? TextEncoding::kUtf8 : TextEncoding::kCp437;
}

OutputForm CliText::out() const { return form_for(environment_->out_is_terminal); }

OutputForm CliText::err() const { return form_for(environment_->err_is_terminal); }

OutputForm CliText::form_for(bool is_terminal) const {
  // A pipe's or a file's form is the encoding's alone: the locale is not
  // asked for it when --encoding named one.
  const bool locale_utf8 = is_terminal && environment_->locale_utf8();
  return output_form(encoding(), is_terminal, locale_utf8);
}

namespace {

bool printable_ascii(std::string_view text) {
  // Bytes from 0x80 up fail whether char is signed (negative, so below 0x20) or unsigned (above
  // 0x7E). Empty text passes.
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

TextEncoding CliText::encoding_for(std::string_view entered) const {
  if (named_) return *named_;
  if (printable_ascii(entered)) return TextEncoding::kCp437;
  return reads_as_utf8(entered) ? TextEncoding::kUtf8 : encoding();
}

TextEncoding CliText::encoding_for(const PhoneRecord& entered) const {
  if (named_) return *named_;
  // Set by a non-ASCII field that reads as UTF-8. A later field that does not still sends the
  // whole record to encoding(), so its fields are never read in different encodings.
  bool utf8 = false;
  for (const std::string* field : {&entered.number, &entered.real_name, &entered.handle}) {
    if (printable_ascii(*field)) continue;
    if (!reads_as_utf8(*field)) return encoding();  // the locale decides for all three
    utf8 = true;
  }
  return utf8 ? TextEncoding::kUtf8 : TextEncoding::kCp437;
}

CliText cli_text(const Invocation& invocation, const CliEnvironment& environment, bool reads_text_in) {
  const std::string named = invocation.value_of("--encoding");
  const std::optional<TextEncoding> encoding = named.empty() ? std::nullopt : text_encoding_named(named);
  if (!reads_text_in && encoding && *encoding != TextEncoding::kUtf8 && *encoding != TextEncoding::kCp437) {
    throw usage_failure("--encoding " + named + " is for the text import reads; here: utf8 or cp437");
  }
  return {encoding, environment};
}

}  // namespace dg
