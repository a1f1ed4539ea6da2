/*
 * Counts each character offered and checks that count against the planned failures before storing
 * anything, so a failed character leaves the open job as it was.
 */
#include "tests/fakes/fake_printer.h"

#include <stdexcept>

#include "platform/raised_error.h"

namespace dg::testing {

void FakePrinter::fail_at(int nth, int error_number, int times) {
  if (nth < 1 || times < 1) throw std::logic_error("FakePrinter::fail_at: nth and times start at 1");
  // After 4 attempts, nth 2 and times 3 cover attempts 6 to 8; failed attempts count too, so
  // retries use the range up.
  faults_.push_back(Fault{attempts_ + nth, attempts_ + nth + times - 1, error_number});
}

void FakePrinter::send(std::uint8_t character) {
  ++attempts_;
  for (const Fault& fault : faults_) {
    if (attempts_ >= fault.first_attempt && attempts_ <= fault.last_attempt) {
      errors_.push_back(fault.error_number);
      throw RaisedError(fault.error_number);
    }
  }
  job_open_ = true;
  open_job_.push_back(static_cast<char>(character));
}

void FakePrinter::end_job() {
  if (end_job_error_ != 0) {
    const int error_number = end_job_error_;
    // Cleared before the throw, so the next call can end the job.
    end_job_error_ = 0;
    errors_.push_back(error_number);
    throw RaisedError(error_number);
  }
  if (!job_open_) return;
  jobs_.push_back(std::move(open_job_));
  open_job_.clear();
  job_open_ = false;
}

std::string FakePrinter::all_bytes() const {
  std::string bytes;
  for (const std::string& job : jobs_) bytes += job;
  return bytes + open_job_;
}

}  // namespace dg::testing
