#pragma once
// A printer that is the system's default print queue, through the CUPS
// client library (loaded by the first job, see cups_library.h): each
// listing is one raw job whose bytes are exactly the listing's, streamed
// to the print server as it is printed. The job is begun by the listing's
// first character, so a queue that cannot take it is reported there.
//
// Failures: 57 when the CUPS library is not installed (errno ELIBACC),
// there is no print server, no default queue, the queue is stopped or
// refuses the job, or the job breaks off; 24 when the server does not
// answer within the time-out (or a stop request ends the wait); 27 when
// the queue reports that it is out of paper. A job that fails is over; the next character begins a
// new one.
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/linux/printing/printer_wait.h"
#include "platform/printer.h"

struct _http_s;  // NOLINT(bugprone-reserved-identifier): the CUPS library's own name for http_t

namespace dg {

struct CupsCalls;
inline constexpr const char* kCupsLibraryName = "libcups.so.2";

class CupsPrinter final : public Printer {
 public:
  // The server named by the CUPS client's own settings (CUPS_SERVER,
  // client.conf), read again for every job.
  // A stop request (stops may be null) ends every wait for the server.
  // library is the CUPS client library's file name (another for tests).
  explicit CupsPrinter(std::chrono::milliseconds timeout, StopSignals* stops = nullptr,
                       const char* library = kCupsLibraryName);
  ~CupsPrinter() override;  // finishes a job still open, as far as it goes

  void send(std::uint8_t character) override;
  // Finishes the job: the server prints what it holds.
  void end_job() override;

 private:
  void start_job();
  void connect();
  void create_job_on_default_queue();
  void write_held();
  [[noreturn]] void give_up_job(int error_number);
  int failure_number() const;
  // The queue the job went to, for messages.
  std::string destination() const;
  void disconnect();
  static int on_timeout(_http_s* http, void* printer);
  void begin_request();

  std::chrono::milliseconds timeout_;
  StopSignals* stops_;
  const char* library_;
  const CupsCalls* cups_ = nullptr;             // loaded by the first job
  PrinterWait request_wait_{timeout_, stops_};  // the request in progress
  _http_s* http_ = nullptr;
  std::string queue_;
  int job_id_ = 0;
  bool timed_out_ = false;
  std::string held_;
};

}  // namespace dg
