#pragma once
// Which of the records holding one number remove and edit work on: those
// whose handle and real name are the texts given (each in any ASCII letter
// case, compared with what the list holds), or all of them when neither is
// given.
#include <optional>
#include <string>
#include <string_view>

#include "cli_run/cli_text.h"
#include "cli_run/invocation.h"
#include "store/list/phone_record.h"

namespace dg {

class RecordPick {
 public:
  // The texts of the options named, converted to the list's bytes; raises
  // CliFailure (status 2) for a text that cannot be ("<subcommand>: the
  // handle holds ...").
  RecordPick(const Invocation& invocation, const CliText& text, std::string_view subcommand,
             const std::string& handle_option, const std::string& real_name_option);

  bool accepts(const PhoneRecord& record) const;
  bool picks_some() const { return handle_ || real_name_; }

 private:
  std::optional<std::string> handle_;
  std::optional<std::string> real_name_;
};

}  // namespace dg
