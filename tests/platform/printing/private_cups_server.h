#pragma once
// A CUPS server of the test's own: its own configuration, spool, logs and
// backend folder under a temporary directory, listening only on a unix
// socket there. The machine's own server is never asked anything: every
// command line is given CUPS_SERVER naming this socket.
//
// Its backend "capture" writes the bytes of each job to a file of the
// queue's folder; "no-paper" swallows the job and reports that the
// printer has run out of paper. With DIALGUARD_KEEP_CUPS set, the folder
// (logs, spool, configuration) is kept for a look after a failure.
#include <string>
#include <vector>

#include <sys/types.h>

namespace dg::testing {

class PrivateCupsServer {
 public:
  PrivateCupsServer();
  ~PrivateCupsServer();
  PrivateCupsServer(const PrivateCupsServer&) = delete;
  PrivateCupsServer& operator=(const PrivateCupsServer&) = delete;

  // Why the server could not be started, "" when it runs.
  const std::string& why_unavailable() const { return why_unavailable_; }
  const std::string& socket_path() const { return socket_; }

  // Runs a command line (lpadmin, cupsreject, lp ...) against this server;
  // true when it exits with status 0.
  bool run(const std::string& command_line) const;
  // A raw queue (no filters) whose backend is capture or no-paper.
  bool add_raw_queue(const std::string& name, const std::string& backend) const;
  // The bytes of the jobs the capture backend has written, oldest first,
  // once there are count of them (waits up to 10 s; fewer if they never come).
  std::vector<std::string> captured_jobs(std::size_t count) const;
  void forget_captured_jobs() const;
  // The server's log, for a failure message.
  std::string log_tail() const;

 private:
  void write_configuration() const;
  void install_backends() const;
  bool start();
  bool wait_until_running() const;

  std::string root_;
  std::string socket_;
  std::string captured_;
  pid_t cupsd_ = -1;
  std::string why_unavailable_;
};

}  // namespace dg::testing
