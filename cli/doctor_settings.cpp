// The settings a run reads from the environment (the change log, the
// printer and its time-out, the door's idle limit), the terminal the full
// screen draws on, and a drop file named with --drop-file.
#include <charconv>
#include <cstdlib>

#include "base/path_text.h"
#include "cli/doctor_setup.h"
#include "cli/drop_file_caller.h"
#include "cli_run/cli_failure.h"
#include "cli_run/cli_messages.h"
#include "store/list/change_log.h"

namespace dg {

namespace {

constexpr unsigned kOthersWrite = 02;

std::string shown(const std::string& path) { return std::string(shown_path(path)); }

// Whether text is a number of at least low and at most high (fractions
// allowed), with low itself allowed or not.
bool number_in_range(const std::string& text, double low, bool low_allowed, double high) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size()) return false;
  return (low_allowed ? value >= low : value > low) && value <= high;
}

// A name that cannot be followed (a link the kernel will not follow in a
// sticky folder, fs.protected_symlinks) is no name of the list; what it is
// comes out in the checks after.
bool same_file(FileSystem& files, const std::string& a, const std::string& b) {
  try {
    const std::optional<FileIdentity> first = files.identity_of(a);
    return first && first == files.identity_of(b);
  } catch (const RaisedError&) {
    return false;
  }
}

void inspect_log(DoctorContext& context) {
  const std::optional<std::string> log = context.variable(kLogVariable);
  if (!log || log->empty()) {
    context.report.read("change log", "none (DIALGUARD_LOG is unset)");
    return;
  }
  if (*log == "syslog") {
    context.report.read("change log", "the system log");
    return;
  }
  context.report.read("change log", shown(*log));
  SystemFacts& facts = context.facts;
  const std::string about = std::string(kLogVariable) + "=" + *log;
  const std::string folder = folder_of(*log);
  const std::string elsewhere =
      "export DIALGUARD_LOG=" + shell_word(path_in(folder_of(context.list_file), "dialguard.log"));
  if (same_file(context.environment.files, *log, context.list_file)) {
    context.report.finding(about, "the change log is the list itself: no change is logged", elsewhere);
    return;
  }
  const std::optional<PathFacts> folder_info = facts.facts_of(folder);
  if (!folder_info) {
    context.report.finding(about, "its folder " + shown(folder) + " does not exist: no change is logged",
                           "mkdir -p " + shell_word(folder));
    return;
  }
  const std::optional<PathFacts> info = facts.facts_of(*log);
  const std::string me = facts.user_name(facts.user());
  if (!info) {
    if (!facts.may_write(folder)) {
      context.report.finding(
          about, "this user (" + me + ") may not make it in " + shown(folder) + ": no change is logged",
          "sudo install -m 644 -o " + shell_word(me) + " /dev/null " + shell_word(*log));
    }
    return;
  }
  const bool trusted = info->owner == facts.user() || info->owner == 0 || info->owner == folder_info->owner;
  std::string problem;
  if (info->kind == PathFacts::Kind::kSymbolicLink) {
    problem = "the change log is a symbolic link, which is never written through";
  } else if (info->kind != PathFacts::Kind::kRegular) {
    problem = "the change log is no regular file";
  } else if (!trusted) {
    problem = "the change log belongs to " + facts.user_name(info->owner) + ", whose file gets no lines of ours";
  } else if (info->names > 1) {
    problem = "the change log has " + std::to_string(info->names) + " names (hard links), so it gets no lines";
  }
  if (!problem.empty()) {
    context.report.finding(about, problem + ": no change is logged", "rm " + shell_word(*log));
    return;
  }
  if (!facts.may_write(*log)) {
    context.report.finding(about, "this user (" + me + ") may not write the change log: no change is logged",
                           info->owner == facts.user() ? "chmod u+w " + shell_word(*log)
                                                       : "sudo chown " + shell_word(me) + " " + shell_word(*log));
  } else if ((info->mode & kOthersWrite) != 0) {
    context.report.finding(about, "every user may write the change log (mode " + mode_text(info->mode) + ")",
                           "chmod o-w " + shell_word(*log));
  }
}

void inspect_default_queue(DoctorContext& context) {
  const PrintQueueFacts queue = context.facts.default_print_queue();
  if (queue.problem.empty()) {
    context.report.read("printer", "the default print queue, " + queue.name);
    return;
  }
  context.report.read("printer",
                      queue.name.empty() ? "the default print queue" : "the default print queue, " + queue.name);
  std::string mend;
  if (queue.name.empty()) {
    mend = queue.problem.find("no default") != std::string::npos ? "sudo lpadmin -d QUEUE"
           : queue.problem.find("library") != std::string::npos  ? "sudo apt install libcups2"
                                                                 : "sudo systemctl start cups";
  } else if (queue.problem.find("paper") != std::string::npos) {
    mend = "load paper, then: cupsenable " + shell_word(queue.name);
  } else {
    mend = "cupsenable " + shell_word(queue.name) + " && cupsaccept " + shell_word(queue.name);
  }
  context.report.finding("the default print queue" + (queue.name.empty() ? "" : " " + queue.name),
                         queue.problem + ": View's listings to the printer fail", mend);
}

void inspect_printer(DoctorContext& context) {
  const std::optional<std::string> printer = context.variable("DIALGUARD_PRINTER");
  if (!printer || printer->empty()) {
    inspect_default_queue(context);
  } else {
    SystemFacts& facts = context.facts;
    const std::string about = "DIALGUARD_PRINTER=" + *printer;
    context.report.read("printer", *printer);
    if (printer->front() == '|') {
      const std::string command = printer->substr(1);
      const std::size_t start = command.find_first_not_of(' ');
      const std::string word =
          start == std::string::npos ? "" : command.substr(start, command.find(' ', start) - start);
      if (word.empty() || !facts.command_found(word)) {
        context.report.finding(about, "there is no command '" + word + "' to pipe listings to",
                               "export DIALGUARD_PRINTER='|lp'");
      }
    } else if (same_file(context.environment.files, *printer, context.list_file)) {
      context.report.finding(about, "the printer is the list itself: every listing fails",
                             "export DIALGUARD_PRINTER=/dev/usb/lp0");
    } else if (const std::optional<PathFacts> info =
                   facts.facts_of(context.environment.files.link_target(*printer))) {
      if (!facts.may_write(*printer)) {
        const std::string me = facts.user_name(facts.user());
        context.report.finding(
            about, "this user (" + me + ") may not write it: every listing fails",
            info->kind == PathFacts::Kind::kDevice
                ? "sudo usermod -a -G " + shell_word(facts.group_name(info->group)) + " " + shell_word(me)
                : "sudo chown " + shell_word(me) + " " + shell_word(*printer));
      }
    } else if (printer->compare(0, 5, "/dev/") == 0) {
      context.report.finding(about, "there is no such device: every listing fails",
                             "ls /dev/usb/lp* /dev/lp*  # then: export DIALGUARD_PRINTER=THE_DEVICE");
    } else if (!facts.facts_of(folder_of(*printer))) {
      context.report.finding(about, "its folder " + shown(folder_of(*printer)) + " does not exist",
                             "mkdir -p " + shell_word(folder_of(*printer)));
    }
  }
  const std::optional<std::string> timeout = context.variable("DIALGUARD_PRINTER_TIMEOUT");
  if (timeout && !timeout->empty() && !number_in_range(*timeout, 0, false, 3600)) {
    context.report.finding("DIALGUARD_PRINTER_TIMEOUT=" + *timeout,
                           "not a number of seconds above 0 and at most 3600: the printer waits 20 seconds",
                           "export DIALGUARD_PRINTER_TIMEOUT=20");
  }
  const std::optional<std::string> idle = context.variable("DIALGUARD_IDLE_MINUTES");
  if (idle && !number_in_range(*idle, 0, true, 1e9)) {
    context.report.finding("DIALGUARD_IDLE_MINUTES=" + *idle,
                           "not a number of minutes (0 or more): the door refuses to start",
                           "export DIALGUARD_IDLE_MINUTES=10");
  }
}

}  // namespace

void inspect_settings(DoctorContext& context) {
  inspect_log(context);
  inspect_printer(context);
}

void inspect_terminal(DoctorContext& context) {
  const std::string term = context.variable("TERM").value_or("");
  const std::optional<std::pair<int, int>> size = context.facts.terminal_size();
  context.report.read("terminal",
                      (term.empty() ? std::string("TERM unset") : term) +
                          (size ? ", " + std::to_string(size->second) + " x " + std::to_string(size->first)
                                : ", standard output is no terminal"));
  if (const std::optional<std::string> problem = context.facts.terminal_type_problem(term)) {
    context.report.finding(term.empty() ? std::string("TERM") : "TERM=" + term,
                           *problem + ": the full screen does not start", "export TERM=xterm");
  }
  if (size && (size->first < 24 || size->second < 80)) {
    context.report.finding("the terminal",
                           "it is " + std::to_string(size->second) + " x " + std::to_string(size->first) +
                               "; the full screen needs 80 x 24",
                           "printf '\\033[8;25;80t'  # or make the window larger");
  }
}

void inspect_drop_file(DoctorContext& context) {
  const std::string path = context.invocation.value_of("--drop-file");
  if (path.empty()) return;
  context.report.read("drop file", shown(path));
  try {
    const DropFileCaller caller =
        drop_file_caller(context.invocation, context.environment, "doctor", DropFileNeeds::kNumberAndNames);
    context.report.read("", "the caller's number " + caller.digits + " (" + caller.number_source + ")");
  } catch (const CliFailure& failure) {
    std::string problem = failure.message();
    constexpr std::string_view kPrefix = "dialguard: ";
    if (problem.compare(0, kPrefix.size(), kPrefix) == 0) problem.erase(0, kPrefix.size());
    context.report.finding(shown(path), problem + ": check, add and remove --drop-file answer status 2",
                           "have the BBS write DOOR.SYS with the caller's phone on line 12 (see docs/bbs.md)");
  }
}

}  // namespace dg
