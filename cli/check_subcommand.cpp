#include "cli/cli_failure.h"
#include "cli/cli_list.h"
#include "cli/record_output.h"
#include "cli/subcommands.h"
#include "store/number_digits.h"

namespace dg {

namespace {

// The match rule of check: the same text exactly, or with --digits the
// same digits whatever else either number holds.
class NumberMatch {
 public:
  NumberMatch(const std::string& wanted, bool on_digits)
      : on_digits_(on_digits), wanted_(on_digits ? number_digits(wanted) : wanted) {
    if (on_digits_ && wanted_.empty()) throw trouble("check --digits: '" + wanted + "' holds no digits");
  }
  bool on_digits() const { return on_digits_; }
  const std::string& wanted() const { return wanted_; }
  bool operator()(const std::string& number) const {
    return on_digits_ ? same_digits(number, wanted_) : number == wanted_;
  }

 private:
  bool on_digits_;
  std::string wanted_;
};

}  // namespace

int run_check(const Invocation& invocation, CliEnvironment& environment) {
  NumberMatch matches(invocation.operands[0], invocation.has("--digits"));
  const bool quiet = invocation.has("--quiet");
  CliList list(environment, invocation.list_path);
  LineWriter output(environment.out);
  bool found = false;
  try {
    auto visit = [&](const PhoneRecord& record) {
      if (!matches(record.number)) return true;
      found = true;
      if (quiet) return false;  // the answer is known
      append_tsv_line(output.pending(), record);
      output.line_done();
      return true;
    };
    // An exact number is compared where it lies in the read buffer.
    if (matches.on_digits()) {
      list.scan(visit);
    } else {
      list.scan_for_number(matches.wanted(), visit);
    }
  } catch (const CliFailure&) {
    output.flush();  // the matches found before the failure are true ones
    throw;
  }
  output.flush();
  return found ? cli_status::kYes : cli_status::kNo;
}

}  // namespace dg
