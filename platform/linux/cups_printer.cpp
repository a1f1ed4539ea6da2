#include "platform/linux/cups_printer.h"

#ifdef DIALGUARD_HAVE_CUPS

#include <cups/cups.h>

#include <cerrno>
#include <memory>

#include "platform/linux/cups_queue_state.h"
#include "platform/linux/errno_mapping.h"
#include "platform/linux/fd_output.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

constexpr const char* kJobTitle = "DIALGUARD listing";
constexpr const char* kDefaultQueueName = "the default print queue";

std::string_view option_of(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value ? std::string_view(value) : std::string_view();
}

struct DestFree {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};

}  // namespace

CupsPrinter::CupsPrinter(std::chrono::milliseconds timeout) : timeout_(timeout) {}

CupsPrinter::~CupsPrinter() {
  try {
    end_job();
  } catch (const RaisedError&) {
  }
  disconnect();
}

int CupsPrinter::on_timeout(_http_s*, void* printer) {
  static_cast<CupsPrinter*>(printer)->timed_out_ = true;
  return 0;  // give up waiting
}

// What a failed request means: the server gave no answer in time, or it
// (or the queue) would not take the job.
int CupsPrinter::failure_number() const {
  return timed_out_ ? error_number::kDeviceTimeout : error_number::kDeviceIO;
}

std::string CupsPrinter::destination() const {
  return queue_.empty() ? std::string(kDefaultQueueName) : "print queue " + queue_;
}

void CupsPrinter::disconnect() {
  if (http_) httpClose(http_);
  http_ = nullptr;
  job_id_ = 0;
  queue_.clear();
}

void CupsPrinter::give_up_job(int error_number) {
  if (http_ && job_id_ > 0 && !timed_out_) cupsCancelJob2(http_, queue_.c_str(), job_id_, 0);
  held_.clear();
  std::string destination = this->destination();
  disconnect();
  throw RaisedError(error_number, 0, std::move(destination));
}

void CupsPrinter::connect() {
  cupsSetServer(nullptr);  // CUPS_SERVER and client.conf as they stand now
  timed_out_ = false;
  errno = 0;
  http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                       static_cast<int>(timeout_.count()), nullptr);
  if (!http_) {
    throw printer_error(errno, destination());
  }
  httpSetTimeout(http_, static_cast<double>(timeout_.count()) / 1000.0, on_timeout, this);
}

void CupsPrinter::create_job_on_default_queue() {
  std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(http_, nullptr, nullptr));
  if (!dest) give_up_job(failure_number());  // no default queue, or no answer
  const CupsQueueState state{option_of(*dest, "printer-state"), option_of(*dest, "printer-state-reasons"),
                             option_of(*dest, "printer-is-accepting-jobs")};
  if (const int error = cups_queue_error(state)) give_up_job(error);
  queue_ = dest->name;
  job_id_ = cupsCreateJob(http_, queue_.c_str(), kJobTitle, 0, nullptr);
  if (job_id_ <= 0) give_up_job(failure_number());
  if (cupsStartDocument(http_, queue_.c_str(), job_id_, kJobTitle, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
    give_up_job(failure_number());
  }
}

void CupsPrinter::start_job() {
  connect();
  create_job_on_default_queue();
}

void CupsPrinter::write_held() {
  if (held_.empty()) return;
  if (cupsWriteRequestData(http_, held_.data(), held_.size()) != HTTP_STATUS_CONTINUE) {
    give_up_job(failure_number());
  }
  held_.clear();
}

void CupsPrinter::send(std::uint8_t character) {
  if (job_id_ <= 0) start_job();
  held_.push_back(static_cast<char>(character));
  if (held_.size() >= kPrinterChunk) write_held();
}

void CupsPrinter::end_job() {
  if (job_id_ <= 0) return;
  write_held();
  const ipp_status_t status = cupsFinishDocument(http_, queue_.c_str());
  const int error = status >= IPP_STATUS_ERROR_BAD_REQUEST ? failure_number() : 0;
  std::string destination = this->destination();
  disconnect();
  if (error) throw RaisedError(error, 0, std::move(destination));
}

}  // namespace dg

#endif  // DIALGUARD_HAVE_CUPS
