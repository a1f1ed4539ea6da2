/*
 * Runs a real cupsd out of a temporary directory and collects the jobs that its own backend writes
 * there. The constructor goes step by step (directory, folders, configuration, backends, spawn,
 * poll), each step needing the ones before it, and stops at the first failure it detects with the
 * reason in why_unavailable_. Afterwards client commands go through run, which points them at the
 * socket in that directory. Printed jobs come back as files in captured_, the folder shared by the
 * queue's device URI, the backend script and captured_jobs.
 */
#include "tests/platform/printing/private_cups_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/platform/printing/printer_test_support.h"

extern char** environ;

namespace dg::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kSystemServerBin = "/usr/lib/cups";

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The permissions replace whatever the umask left, giving 0700: the execute bit is needed because
// cupsd starts backends as programs.
void write_script(const std::string& path, const std::string& text) {
  write_file(path, text);
  // Owner-only: cupsd as root then runs the backend as root, not as lp,
  // which could not write to the test's folders.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
}

}  // namespace

PrivateCupsServer::PrivateCupsServer() {
  std::string pattern = (fs::temp_directory_path() / "dialguard-cups-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    why_unavailable_ = "cannot make a temporary directory";
    return;
  }
  // Set only once mkdtemp has filled in the X's, so an empty root_ tells the destructor that there
  // is nothing to remove.
  root_ = pattern;
  // mkdtemp makes the directory 0700. With 0711 a process under another user can reach a path
  // below it by name, but cannot list it.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  socket_ = root_ + "/cups.sock";
  captured_ = root_ + "/captured";
  if (!fs::exists(kCupsd)) {
    why_unavailable_ = std::string(kCupsd) + " is not installed (package cups-daemon)";
    return;
  }
  // These must exist before start: the spawn opens logs/cupsd.out with O_CREAT, which makes a file
  // but no folder.
  for (const char* folder : {"conf", "spool", "cache", "state", "tmp", "logs", "captured", "bin/backend",
                             "bin/filter", "bin/daemon", "bin/notifier"}) {
    fs::create_directories(root_ + "/" + folder);
  }
  write_configuration();
  install_backends();
  if (!start()) return;
  if (!wait_until_running()) why_unavailable_ = "cupsd did not come up: " + log_tail();
}

PrivateCupsServer::~PrivateCupsServer() {
  // cupsd_ stays -1 unless the spawn succeeded, and kill with -1 would signal every process the
  // user may signal. Waiting after the signal lets the server finish with its files before the
  // tree is removed.
  if (cupsd_ > 0) {
    kill(cupsd_, SIGTERM);
    int status = 0;
    waitpid(cupsd_, &status, 0);
  }
  if (!root_.empty()) {
    std::error_code ignored;
    if (!std::getenv("DIALGUARD_KEEP_CUPS")) fs::remove_all(root_, ignored);
  }
}

// cupsd takes its settings from two files: cupsd.conf says how it listens and whom it admits,
// cups-files.conf where its files lie. Every path in the second but DataDir is under root_, and
// ServerBin makes bin/backend the place where a queue's backend is looked up. IdleExitTimeout 0
// keeps the server from leaving between jobs.
void PrivateCupsServer::write_configuration() const {
  write_file(root_ + "/conf/cupsd.conf",
             "LogLevel debug\n"
             "Listen " +
                 socket_ +
                 "\n"
                 "Browsing No\n"
                 "WebInterface No\n"
                 "DefaultAuthType None\n"
                 "IdleExitTimeout 0\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n");
  write_file(root_ + "/conf/cups-files.conf", "ServerRoot " + root_ +
                                                  "/conf\n"
                                                  "ServerBin " +
                                                  root_ +
                                                  "/bin\n"
                                                  "DataDir /usr/share/cups\n"
                                                  "RequestRoot " +
                                                  root_ +
                                                  "/spool\n"
                                                  "TempDir " +
                                                  root_ +
                                                  "/tmp\n"
                                                  "CacheDir " +
                                                  root_ +
                                                  "/cache\n"
                                                  "StateDir " +
                                                  root_ +
                                                  "/state\n"
                                                  "AccessLog " +
                                                  root_ +
                                                  "/logs/access_log\n"
                                                  "ErrorLog " +
                                                  root_ +
                                                  "/logs/error_log\n"
                                                  "PageLog " +
                                                  root_ +
                                                  "/logs/page_log\n"
                                                  "Printcap " +
                                                  root_ +
                                                  "/printcap\n"
                                                  "Sandboxing relaxed\n");
}

void PrivateCupsServer::install_backends() const {
  // The standard helpers and filters, copied so that the server finds
  // nothing of the machine's own backends.
  for (const char* folder : {"daemon", "filter"}) {
    const fs::path from = fs::path(kSystemServerBin) / folder;
    std::error_code ignored;
    // A folder that the machine lacks is passed over, and a copy error is not reported here.
    if (fs::is_directory(from, ignored)) {
      fs::copy(from, fs::path(root_) / "bin" / folder,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
    }
  }
  // CUPS runs a backend without arguments to list devices, hence the early exit. For a job, $1 is
  // its number and $6 a file, if absent the data is on standard input. The bytes go to .job-N
  // first and are renamed when complete, so captured_jobs, which looks for names starting with
  // "job-", finds no half-written job. Padding makes name order number order: 9 and 12 become
  // job-00000009 and job-00000012.
  write_script(root_ + "/bin/backend/capture",
               "#!/bin/sh\n"
               "# Writes each job's bytes to the folder named by the device URI.\n"
               "[ $# -eq 0 ] && exit 0\n"
               "folder=\"${DEVICE_URI#capture:}\"\n"
               "part=\"$folder/.job-$1\"\n"
               "if [ -n \"$6\" ]; then cat \"$6\" > \"$part\"; else cat > \"$part\"; fi\n"
               "mv \"$part\" \"$folder/job-$(printf %08d \"$1\")\"\n");
  // Standard input is drained so that the sender is not cut off. A STATE line on standard error is
  // how a backend adds a reason to the printer's state; the script still exits with 0.
  write_script(root_ + "/bin/backend/no-paper",
               "#!/bin/sh\n"
               "[ $# -eq 0 ] && exit 0\n"
               "[ -n \"$6\" ] || cat > /dev/null\n"
               "echo 'STATE: +media-empty-error' >&2\n");
}

bool PrivateCupsServer::start() {
  const std::string conf = root_ + "/conf/cupsd.conf";
  const std::string files = root_ + "/conf/cups-files.conf";
  const std::string out = root_ + "/logs/cupsd.out";
  // -f keeps cupsd in the foreground, so the pid from the spawn is the server's own, which the
  // later waitpid and kill rely on.
  const char* argv[] = {kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added: standard error joins the log because standard
  // output has already been opened on it.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int error = posix_spawn(&cupsd_, kCupsd, &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // A failed spawn leaves the pid unspecified, and the destructor goes by it.
    cupsd_ = -1;
    why_unavailable_ = "cupsd could not be started";
    return false;
  }
  return true;
}

// Makes up to 100 tries 100 ms apart, so about 10 s plus the time the commands take. A server that
// exits ends the wait early, and no command is run before the socket file exists.
bool PrivateCupsServer::wait_until_running() const {
  for (int tries = 0; tries < 100; ++tries) {
    int status = 0;
    if (waitpid(cupsd_, &status, WNOHANG) == cupsd_) return false;  // it gave up
    if (fs::exists(socket_) && run("lpstat -r | grep -q 'is running'")) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

bool PrivateCupsServer::run(const std::string& command_line) const {
  // The inner sh gets the variables, so they hold for a whole pipeline and not just its first
  // command. HOME under root_ keeps the user's own CUPS settings out.
  const std::string line = "CUPS_SERVER=" + quoted(socket_) + " HOME=" + quoted(root_) + " sh -c " +
                           quoted(command_line) + " >>" + quoted(root_ + "/logs/commands") + " 2>&1";
  return std::system(line.c_str()) == 0;
}

// The device URI becomes, say, "capture:" and the captured folder: the scheme picks the script,
// which strips it to find the folder. -E must follow -p to enable the queue; before it, it would
// ask for encryption. The name enters the shell line unquoted, so it must be a plain word.
bool PrivateCupsServer::add_raw_queue(const std::string& name, const std::string& backend) const {
  return run("lpadmin -p " + name + " -E -v " + backend + ":" + captured_);
}

std::vector<std::string> PrivateCupsServer::captured_jobs(std::size_t count) const {
  std::vector<std::string> names;
  for (int tries = 0; tries < 100; ++tries) {
    // Each try lists the folder afresh, so names from the last one must go or they would count
    // twice. A count of 0 returns at once with whatever is there.
    names.clear();
    for (const auto& entry : fs::directory_iterator(captured_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("job-", 0) == 0) names.push_back(entry.path().string());
    }
    if (names.size() >= count) break;
    std::this_thread::sleep_for(100ms);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> jobs;
  jobs.reserve(names.size());
  for (const std::string& name : names) jobs.push_back(file_bytes(name));
  return jobs;
}

// This also removes the .job-N file of a job still being written, whose rename then fails, so let
// jobs finish first.
void PrivateCupsServer::forget_captured_jobs() const {
  for (const auto& entry : fs::directory_iterator(captured_)) fs::remove(entry.path());
}

std::string PrivateCupsServer::log_tail() const {
  std::string log = file_bytes(root_ + "/logs/cupsd.out") + file_bytes(root_ + "/logs/error_log");
  // Standard error's log comes first, so a long error_log pushes it out: 500 and 3000 bytes leave
  // the last 2000 of error_log.
  return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}

}  // namespace dg::testing
