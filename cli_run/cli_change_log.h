#pragma once
// The change log of a command-line run (store/list/change_log.h), its fields
// converted as the run's output is: UTF-8, or the list's bytes as they are
// with --encoding cp437. A line that
// cannot be written does not undo the change it tells of: it is a warning
// on standard error, and the run's status stays as it was.
#include <initializer_list>
#include <memory>
#include <string_view>

#include "cli_run/cli_environment.h"
#include "interchange/text_encoding.h"
#include "store/list/change_log.h"

namespace dg {

class CliChangeLog {
 public:
  CliChangeLog(CliEnvironment& environment, TextEncoding encoding);

  void record(std::string_view action, std::initializer_list<std::string_view> fields);
  void record(std::string_view action, const PhoneRecord& record);

 private:
  std::ostream& err_;
  std::unique_ptr<ChangeLog> log_;  // none without a host
};

}  // namespace dg
