#pragma once
// A printer for tests: the bytes of every print job are kept, and any
// character from now on can be made to fail with the printer's error (out
// of paper 27, I/O error 57, time-out 24), once or several times in a row,
// so that a retry after it meets a printer that works again.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/printer.h"

namespace dg::testing {

class FakePrinter final : public Printer {
 public:
  // The nth character sent from now on (1 is the next) fails with
  // error_number, and so do the times - 1 attempts that follow it.
  void fail_at(int nth, int error_number, int times = 1);
  // The next end_job raises error_number; the job stays open.
  void fail_end_job(int error_number) { end_job_error_ = error_number; }

  void send(std::uint8_t character) override;
  void end_job() override;

  // Jobs ended so far, in order; the bytes of the job still open.
  const std::vector<std::string>& jobs() const { return jobs_; }
  const std::string& open_job() const { return open_job_; }
  bool job_open() const { return job_open_; }
  // Every byte taken, across all jobs.
  std::string all_bytes() const;
  // Characters offered, failed ones included; errors raised, in order.
  int attempts() const { return attempts_; }
  const std::vector<int>& errors() const { return errors_; }

 private:
  struct Fault {
    int first_attempt;  // counted in attempts_
    int last_attempt;
    int error_number;
  };

  std::vector<std::string> jobs_;
  std::string open_job_;
  bool job_open_ = false;
  int attempts_ = 0;
  std::vector<Fault> faults_;
  int end_job_error_ = 0;
  std::vector<int> errors_;
};

}  // namespace dg::testing
