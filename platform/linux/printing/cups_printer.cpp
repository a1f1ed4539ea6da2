#include "platform/linux/printing/cups_printer.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/linux/calls/errno_mapping.h"
#include "platform/linux/printing/cups_library.h"
#include "platform/linux/printing/cups_queue_state.h"
#include "platform/linux/printing/fd_output.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

using cups::cups_dest_t;
using cups::ipp_status_t;

constexpr const char* kJobTitle = "DIALGUARD listing";
// How long the server may be silent before the wait is looked at again.
constexpr std::chrono::milliseconds kServerSlice{100};
constexpr const char* kDefaultQueueName = "the default print queue";

std::string_view option_of(const CupsCalls& cups, const cups_dest_t& dest, const char* name) {
  const char* value = cups.get_option(name, dest.num_options, dest.options);
  return value ? std::string_view(value) : std::string_view();
}

struct DestFree {
  const CupsCalls* cups;
  void operator()(cups_dest_t* dest) const { cups->free_dests(1, dest); }
};

}  // namespace

CupsPrinter::CupsPrinter(std::chrono::milliseconds timeout, StopSignals* stops, const char* library)
    : timeout_(timeout), stops_(stops), library_(library) {}

CupsPrinter::~CupsPrinter() {
  try {
    end_job();
  } catch (const RaisedError&) {
  }
  disconnect();
}

// Called after each slice of silence from the server: the wait goes on
// (1) until the request's time-out has passed or a stop is requested.
int CupsPrinter::on_timeout(_http_s*, void* printer) {
  CupsPrinter& self = *static_cast<CupsPrinter*>(printer);
  if (!self.request_wait_.over()) return 1;
  self.timed_out_ = true;
  return 0;  // give up waiting
}

void CupsPrinter::begin_request() { request_wait_ = PrinterWait(timeout_, stops_); }

// What a failed request means: the server gave no answer in time, or it
// (or the queue) would not take the job.
int CupsPrinter::failure_number() const {
  return timed_out_ ? error_number::kDeviceTimeout : error_number::kDeviceIO;
}

std::string CupsPrinter::destination() const {
  return queue_.empty() ? std::string(kDefaultQueueName) : "print queue " + queue_;
}

void CupsPrinter::disconnect() {
  if (http_) cups_->http_close(http_);
  http_ = nullptr;
  job_id_ = 0;
  queue_.clear();
}

void CupsPrinter::give_up_job(int error_number) {
  if (http_ && job_id_ > 0 && !timed_out_) cups_->cancel_job(http_, queue_.c_str(), job_id_, 0);
  held_.clear();
  std::string destination = this->destination();
  disconnect();
  throw RaisedError(error_number, 0, std::move(destination));
}

// Tried in slices until the time-out, so that a stop request is heard
// while a server that does not answer is waited for.
void CupsPrinter::connect() {
  cups_->set_server(nullptr);  // CUPS_SERVER and client.conf as they stand now
  timed_out_ = false;
  const PrinterWait wait(timeout_, stops_);
  for (;;) {
    errno = 0;
    const auto slice = wait.next_slice(kServerSlice);
    http_ =
        cups_->http_connect(cups_->server(), cups_->ipp_port(), nullptr, AF_UNSPEC, cups_->encryption(), 1,
                            static_cast<int>(std::max<std::chrono::milliseconds::rep>(slice.count(), 1)), nullptr);
    if (http_) break;
    if (errno != ETIMEDOUT || wait.over()) throw printer_error(errno, destination());
  }
  cups_->http_set_timeout(http_, std::chrono::duration<double>(kServerSlice).count(), on_timeout, this);
  begin_request();
}

void CupsPrinter::create_job_on_default_queue() {
  begin_request();
  std::unique_ptr<cups_dest_t, DestFree> dest(cups_->get_named_dest(http_, nullptr, nullptr), DestFree{cups_});
  if (!dest) give_up_job(failure_number());  // no default queue, or no answer
  const CupsQueueState state{option_of(*cups_, *dest, "printer-state"),
                             option_of(*cups_, *dest, "printer-state-reasons"),
                             option_of(*cups_, *dest, "printer-is-accepting-jobs")};
  if (const int error = cups_queue_error(state)) give_up_job(error);
  queue_ = dest->name;
  begin_request();
  job_id_ = cups_->create_job(http_, queue_.c_str(), kJobTitle, 0, nullptr);
  if (job_id_ <= 0) give_up_job(failure_number());
  begin_request();
  if (cups_->start_document(http_, queue_.c_str(), job_id_, kJobTitle, cups::kFormatRaw, 1) !=
      cups::kHttpStatusContinue) {
    give_up_job(failure_number());
  }
}

void CupsPrinter::start_job() {
  if (cups_ == nullptr) cups_ = cups_calls(library_);
  // Not installed: as good as no print server.
  if (cups_ == nullptr) throw RaisedError(error_number::kDeviceIO, ELIBACC, destination());
  connect();
  create_job_on_default_queue();
}

void CupsPrinter::write_held() {
  if (held_.empty()) return;
  begin_request();
  if (cups_->write_request_data(http_, held_.data(), held_.size()) != cups::kHttpStatusContinue) {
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
  begin_request();
  const ipp_status_t status = cups_->finish_document(http_, queue_.c_str());
  const int error = status >= cups::kIppStatusErrorBadRequest ? failure_number() : 0;
  std::string destination = this->destination();
  disconnect();
  if (error) throw RaisedError(error, 0, std::move(destination));
}

}  // namespace dg
