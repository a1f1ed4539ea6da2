#include "cli/drop_file_caller.h"

#include <optional>

#include "base/number_digits.h"
#include "bbs/drop_file_location.h"
#include "cli_run/cli_failure.h"
#include "interchange/text_encoding.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

constexpr const char* kOption = "--drop-file";

// Used when no number was found: a DOOR.SYS number may stand on either of two lines, so the
// message names both.
std::string where_phone_was_looked_for(const DropFile& file) {
  return file.kind == DropFileKind::kDoorSys ? "line 12 or 13" : "line " + std::to_string(file.phone.line);
}

std::string no_phone_reason(const DropFile& file) {
  if (file.kind == DropFileKind::kDoor32Sys)
    return "DOOR32.SYS carries no phone number (dialguard door --new-user asks the caller for one)";
  if (file.phone.too_long)
    return "line " + std::to_string(file.phone.line) + " is longer than " + std::to_string(kLongestDropLine) +
           " bytes, which no phone number is";
  return "no phone number on " + where_phone_was_looked_for(file);
}

constexpr std::size_t kListDigits = 10;

// A field's text in the list's bytes, or why it cannot be.
std::optional<std::string> field_to_list(const Invocation& invocation, const DropField& field, std::string& out) {
  // A missing real name or handle is converted as empty text; only the number is required, and
  // drop_file_caller() checks that first.
  const std::string text = field.text.value_or("");
  if (invocation.values.count("--encoding") != 0) {
    return entered_to_list(
        text, invocation.value_of("--encoding") == "cp437" ? TextEncoding::kCp437 : TextEncoding::kUtf8, out);
  }
  // An empty result means the UTF-8 reading succeeded. If it is refused for whatever reason, the
  // text is read again as code page 437, and only that second reason reaches the user.
  if (!entered_to_list(text, TextEncoding::kUtf8, out)) return std::nullopt;
  return entered_to_list(text, TextEncoding::kCp437, out);
}

}  // namespace

bool takes_drop_file(const Invocation& invocation, std::string_view subcommand) {
  const bool drop_file = invocation.values.count(kOption) != 0;
  if (drop_file && !invocation.operands.empty()) {
    throw usage_failure(std::string(subcommand) + " takes the caller from --drop-file or the operands, not both");
  }
  // The count must match max_operands exactly, so after false the subcommand can index that many
  // operands.
  if (!drop_file && invocation.operands.size() != invocation.subcommand->max_operands) {
    throw usage_failure(std::string(subcommand) + " takes " + std::string(invocation.subcommand->operands) +
                        " or --drop-file PATH");
  }
  return drop_file;
}

DropFileCaller drop_file_caller(const Invocation& invocation, CliEnvironment& environment,
                                std::string_view subcommand, DropFileNeeds needs) {
  const std::string path = invocation.value_of(kOption);
  const std::optional<DropFileKind> kind = drop_file_kind(path);
  if (!kind) {
    throw trouble(std::string(subcommand) + ": " + path +
                  ": not a drop file this reads (DOOR.SYS, XTRN.DAT or DOOR32.SYS)");
  }
  DropFile file;
  try {
    file = load_drop_file(environment.files, path, *kind);
  } catch (const RaisedError& error) {
    throw file_failure(path, error);
  }
  const std::string prefix = std::string(subcommand) + ": " + path + ": ";
  if (!file.phone.text) throw trouble(prefix + no_phone_reason(file));
  DropFileCaller caller;
  const std::string at = prefix + "line ";
  if (auto why = field_to_list(invocation, file.phone, caller.number))
    throw trouble(at + std::to_string(file.phone.line) + ": the number " + *why);
  caller.digits = number_digits(caller.number);
  // Every record's number has 10 characters, so check, remove and add give
  // one answer for a number of any other count of digits.
  caller.number_source = path + " line " + std::to_string(file.phone.line);
  if (caller.digits.size() != kListDigits)
    throw trouble(
        std::string(subcommand) + ": " + caller.number_source + ": the number holds " +
        std::to_string(caller.digits.size()) + " digits, not 10" +
        (needs == DropFileNeeds::kNumberAndNames ? "; nothing was stored" : ", so no record can hold it"));
  if (needs == DropFileNeeds::kNumber) return caller;
  if (auto why = field_to_list(invocation, file.real_name, caller.real_name))
    throw trouble(at + std::to_string(file.real_name.line) + ": the real name " + *why);
  if (auto why = field_to_list(invocation, file.handle, caller.handle))
    throw trouble(at + std::to_string(file.handle.line) + ": the handle " + *why);
  return caller;
}

}  // namespace dg
