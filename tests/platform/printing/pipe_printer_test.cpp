// A printer that is a command: the listing's bytes on its standard input,
// one run per listing, and 57 or 24 when the command does not play along.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/linux/printing/pipe_printer.h"
#include "platform/raised_error.h"
#include "tests/platform/printing/printer_test_support.h"

namespace dg {
namespace {

using namespace std::chrono_literals;
using testing::error_of;
using testing::file_bytes;
using testing::sample_listing;
using testing::send_text;
using testing::TempDirectory;

TEST(PipePrinterTest, TheListingReachesTheCommandByteForByte) {
  TempDirectory directory;
  const std::string out = directory.path("out.txt");
  PipePrinter printer("cat > '" + out + "'", 5s);
  send_text(printer, sample_listing());
  printer.end_job();
  EXPECT_EQ(file_bytes(out), sample_listing());
}

TEST(PipePrinterTest, EachListingIsOneRunOfTheCommand) {
  TempDirectory directory;
  const std::string out = directory.path("out.txt");
  const std::string runs = directory.path("runs.txt");
  PipePrinter printer("cat >> '" + out + "'; echo run >> '" + runs + "'", 5s);
  send_text(printer, "first\r\n");
  printer.end_job();
  send_text(printer, "second, cut off mid-line");
  printer.end_job();
  EXPECT_EQ(file_bytes(out), "first\r\nsecond, cut off mid-line");
  EXPECT_EQ(file_bytes(runs), "run\nrun\n");
}

// The failure shows at the character that meets the broken pipe, or at the
// listing's end when the bytes still fitted in the pipe.
int error_printing_to(const std::string& command_line) {
  PipePrinter printer(command_line, 5s);
  const int at_send = error_of([&] { send_text(printer, sample_listing()); });
  const int at_end = error_of([&] { printer.end_job(); });
  return at_send ? at_send : at_end;
}

TEST(PipePrinterTest, ACommandThatCannotRunOrFailsIs57) {
  EXPECT_EQ(error_printing_to("/nonexistent/lp -d office"), 57) << "not found";
  TempDirectory directory;
  const std::string not_executable = directory.path("lp");
  testing::write_file(not_executable, "#!/bin/sh\n");
  EXPECT_EQ(error_printing_to("'" + not_executable + "'"), 57) << "not executable";
  EXPECT_EQ(error_printing_to("cat > /dev/null; exit 3"), 57) << "fails";
  EXPECT_EQ(error_printing_to("kill -9 $$"), 57) << "killed";
}

// The View sends a character that failed again (Retry): the new run is
// given the listing again from the first line the command did not read.
TEST(PipePrinterTest, ABrokenPipeIs57AndRetryStartsANewRunFromTheLineNotRead) {
  TempDirectory directory;
  const std::string out = directory.path("out.txt");
  const std::string gate = directory.path("gate");
  // The first run takes nothing and ends; later runs copy their input.
  PipePrinter printer("if [ -e '" + gate + "' ]; then cat >> '" + out + "'; else touch '" + gate + "'; fi", 5s);
  std::string sent = "x";
  printer.send('x');  // held: the run starts, nothing is written yet
  // The line ends may still fit in the pipe before the command has ended,
  // or meet the pipe it has broken already.
  int error = 0;
  for (int tries = 0; tries < 200 && error == 0; ++tries) {
    error = error_of([&] { printer.send('\n'); });
    if (error == 0) sent += '\n';
    if (error == 0) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(error, 57);
  printer.send('\n');  // Retry
  send_text(printer, "again\r\n");
  printer.end_job();
  EXPECT_EQ(file_bytes(out), sent + "\nagain\r\n");
}

// A command that ends with part of the listing unread in the pipe (status
// 0 or not) has not printed it: 57 at the listing's end, and Retry runs the
// command again from the line it did not read.
TEST(PipePrinterTest, ACommandThatEndsBeforeReadingTheListingIs57AndRetryGoesOnFromTheLineNotRead) {
  TempDirectory directory;
  const std::string out = directory.path("out.txt");
  const std::string gate = directory.path("gate");
  const std::string read_one = directory.path("read-one");
  // The first run reads one line, says so, waits while the rest is written
  // into the pipe, and ends; later runs copy their input.
  PipePrinter printer("if [ -e '" + gate + "' ]; then cat >> '" + out + "'; else touch '" + gate +
                          "'; head -n 1 >> '" + out + "'; touch '" + read_one + "'; sleep 0.3; exit 0; fi",
                      5s);
  std::string listing;
  for (int line = 1; line <= 40; ++line) listing += "line " + std::to_string(line) + "\n";
  send_text(printer, "line 0 is read by head at once, alone\n");
  for (int tries = 0; tries < 500 && file_bytes(read_one).empty() && !std::ifstream(read_one); ++tries) {
    std::this_thread::sleep_for(10ms);
  }
  send_text(printer, listing);
  EXPECT_EQ(error_of([&] { printer.end_job(); }), 57);
  printer.end_job();  // Retry
  EXPECT_EQ(file_bytes(out), "line 0 is read by head at once, alone\n" + listing);
}

TEST(PipePrinterTest, ACommandThatTakesNothingTimesOutWith24) {
  PipePrinter printer("exec sleep 5", 200ms);
  int error = 0;
  for (int sent = 0; sent < (1 << 20) && error == 0; ++sent) {
    error = error_of([&] { printer.send('x'); });
  }
  EXPECT_EQ(error, 24);
}

// A stopped process that nobody has reaped yet is a zombie: it has ended.
bool still_running(pid_t pid) {
  if (::kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t name_end = line.rfind(')');
  return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] != 'Z';
}

// A command given up (its wait ran out and the job was abandoned, or the
// printer goes) is stopped with its whole process group: nothing it
// started is left printing, or holding the printer; one that ignores
// SIGTERM (its child inherits that) is killed.
TEST(PipePrinterTest, ACommandGivenUpIsStoppedWithWhatItStarted) {
  TempDirectory folder;
  const std::string pid_file = folder.path() + "/pid";
  for (const char* ignores : {"", "trap '' TERM; "}) {
    for (const bool next_job : {false, true}) {
      SCOPED_TRACE(std::string(next_job ? "a new job begins" : "the printer goes") + ", " + ignores);
      std::remove(pid_file.c_str());
      auto printer = std::make_unique<PipePrinter>(
          std::string(ignores) + "sleep 30 & echo $$ $! > " + pid_file + "; wait", 200ms);
      send_text(*printer, "a line\n");
      // The shell has started its child before the wait is given up.
      pid_t shell = 0;
      pid_t sleeper = 0;
      for (int tries = 0; tries < 500 && sleeper <= 0; ++tries) {
        std::this_thread::sleep_for(10ms);
        std::ifstream(pid_file) >> shell >> sleeper;
      }
      ASSERT_GT(sleeper, 0);
      EXPECT_EQ(error_of([&] { printer->end_job(); }), 24);
      if (next_job) {
        printer->send('x');  // the given-up run is stopped before the next starts
      } else {
        printer.reset();
      }
      for (int tries = 0; tries < 250 && (still_running(shell) || still_running(sleeper)); ++tries) {
        std::this_thread::sleep_for(20ms);
      }
      EXPECT_FALSE(still_running(shell)) << "the command is still running";
      EXPECT_FALSE(still_running(sleeper)) << "the command's child is still running";
    }
  }
}

}  // namespace
}  // namespace dg
