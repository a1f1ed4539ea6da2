// Every wait of a printer has an end: a named pipe without a reader, a
// reader, a command or a device that takes nothing, a command that will
// not end. Each gives up with 24 at the time-out, and at once after a stop
// request (the break key, a hang-up, SIGTERM), however long the time-out.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/linux/printing/device_printer.h"
#include "platform/linux/printing/file_printer.h"
#include "platform/linux/printing/pipe_printer.h"
#include "platform/linux/printing/printer_factory.h"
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

// Stop requests that another thread makes while the printer waits.
class StopsFromAnotherThread final : public StopSignals {
 public:
  bool break_marked() override { return break_marked_; }
  int termination_requested() override { return termination_signal_; }
  void mark_break() { break_marked_ = true; }
  void request_termination(int signal_number) { termination_signal_ = signal_number; }

 private:
  std::atomic<bool> break_marked_{false};
  std::atomic<int> termination_signal_{0};
};

// Far longer than any test may take: a wait that ends sooner ended for a
// stop request, not its time-out.
constexpr auto kLongTimeout = 60s;
constexpr auto kPromptly = 10s;

// Prints characters until one fails; the error number and how long it took.
struct Outcome {
  int error;
  std::chrono::steady_clock::duration took;
};
Outcome print_until_failure(Printer& printer, int characters = 1 << 20) {
  const auto start = std::chrono::steady_clock::now();
  int error = 0;
  for (int sent = 0; sent < characters && error == 0; ++sent) error = error_of([&] { printer.send('x'); });
  if (error == 0) error = error_of([&] { printer.end_job(); });
  return {error, std::chrono::steady_clock::now() - start};
}

class NamedPipePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0); }

  TempDirectory directory;
  const std::string pipe = directory.path("printer.fifo");
  StopsFromAnotherThread stops;
};

TEST_F(NamedPipePrinterTest, WithoutAReaderItIs24AtTheTimeOut) {
  FilePrinter printer(pipe, 200ms);
  const Outcome outcome = print_until_failure(printer, 1);
  EXPECT_EQ(outcome.error, 24);
  EXPECT_GE(outcome.took, 200ms);
  EXPECT_LT(outcome.took, kPromptly);
}

TEST_F(NamedPipePrinterTest, AReaderThatComesWithinTheTimeOutGetsTheListing) {
  std::string read;
  std::thread reader([&] {
    std::this_thread::sleep_for(300ms);
    read = file_bytes(pipe);
  });
  FilePrinter printer(pipe, 5s);
  send_text(printer, sample_listing());
  printer.end_job();
  reader.join();
  EXPECT_EQ(read, sample_listing());
}

TEST_F(NamedPipePrinterTest, AReaderThatTakesNothingIs24AndOneThatLeaves57) {
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  FilePrinter printer(pipe, 200ms);
  EXPECT_EQ(print_until_failure(printer).error, 24) << "the pipe filled and nobody read it";
  ::close(reader);
  EXPECT_EQ(print_until_failure(printer).error, 57) << "the reader has gone";
}

TEST_F(NamedPipePrinterTest, ASocketIsADeviceErrorAtOnceNotAWait) {
  const std::string socket_path = directory.path("printer.sock");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  FilePrinter printer(socket_path, kLongTimeout);
  const Outcome outcome = print_until_failure(printer, 1);
  ::close(listener);
  EXPECT_EQ(outcome.error, 57);
  EXPECT_LT(outcome.took, kPromptly);
}

int g_idle_reader = -1;  // a reader that never reads, while a case runs

// The same waits, each ended by a stop request instead of its time-out.
struct StopCase {
  const char* name;
  std::function<std::unique_ptr<Printer>(const std::string& pipe, StopSignals* stops)> make;
  std::function<void(const std::string& pipe)> before;  // sets the wait up
};

class StopEndsThePrintersWait : public NamedPipePrinterTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopEndsThePrintersWait, At24AtOnce) {
  const StopCase& c = GetParam();
  if (c.before) c.before(pipe);
  std::unique_ptr<Printer> printer = c.make(pipe, &stops);
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    stops.request_termination(SIGTERM);
  });
  const Outcome outcome = print_until_failure(*printer);
  stopper.join();
  EXPECT_EQ(outcome.error, 24);
  EXPECT_LT(outcome.took, kPromptly);
  printer.reset();
  if (g_idle_reader >= 0) ::close(g_idle_reader);
  g_idle_reader = -1;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, StopEndsThePrintersWait,
    ::testing::Values(StopCase{"NamedPipeWithoutAReader",
                               [](const std::string& pipe, StopSignals* stops) {
                                 return std::make_unique<FilePrinter>(pipe, kLongTimeout, stops);
                               },
                               nullptr},
                      StopCase{"NamedPipeWhoseReaderTakesNothing",
                               [](const std::string& pipe, StopSignals* stops) {
                                 return std::make_unique<FilePrinter>(pipe, kLongTimeout, stops);
                               },
                               [](const std::string& pipe) {
                                 g_idle_reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
                               }},
                      StopCase{"CommandThatTakesNothing",
                               [](const std::string&, StopSignals* stops) {
                                 return std::make_unique<PipePrinter>("exec sleep 30", kLongTimeout, stops);
                               },
                               nullptr},
                      StopCase{"CommandThatDoesNotEnd",
                               [](const std::string&, StopSignals* stops) {
                                 return std::make_unique<PipePrinter>("cat > /dev/null; exec sleep 30",
                                                                      kLongTimeout, stops);
                               },
                               nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A character device that takes nothing: the far end of a pseudo-terminal
// that nobody reads fills up and then takes no more.
class BusyDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    device = ::ptsname(master);
  }
  void TearDown() override { ::close(master); }

  int master = -1;
  std::string device;
};

TEST_F(BusyDeviceTest, ADeviceThatTakesNothingIs24AtTheTimeOutOrAtAStop) {
  DevicePrinter printer(device, 200ms);
  EXPECT_EQ(print_until_failure(printer).error, 24);

  StopsFromAnotherThread stops;
  DevicePrinter stopped(device, kLongTimeout, &stops);
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    stops.mark_break();
  });
  const Outcome outcome = print_until_failure(stopped);
  stopper.join();
  EXPECT_EQ(outcome.error, 24);
  EXPECT_LT(outcome.took, kPromptly);
}

// A command given up (it broke the pipe) is ended, even one that ignores
// SIGTERM, so that giving it up does not wait for it.
TEST(PipePrinterEndTest, ACommandGivenUpIsEndedEvenIfItIgnoresSigterm) {
  PipePrinter printer("trap '' TERM; exec 0<&-; sleep 30", kLongTimeout);
  const Outcome outcome = print_until_failure(printer);
  EXPECT_EQ(outcome.error, 57);
  EXPECT_LT(outcome.took, kPromptly);
}

TEST(PrinterTimeoutTest, TheVariableGivesSecondsInRangeElseTwentySeconds) {
  const struct {
    const char* value;
    std::chrono::milliseconds timeout;
  } cases[] = {
      {nullptr, 20s},
      {"", 20s},
      {"5", 5s},
      {"0.25", 250ms},
      {"3600", 3600s},
      {"0", 20s},
      {"-1", 20s},
      {"3601", 20s},
      {"5s", 20s},
      {"nan", 20s},
      {" 5", 20s},
      {"1e-9", 1ms},
      // Decimal forms: a point at either end, an exponent of either sign.
      {"5.", 5s},
      {".5", 500ms},
      {"1.5e1", 15s},
      {"3.6E+3", 3600s},
      {"36000e-1", 3600s},
      {"0.0005", 1ms},                        // above 0, so never below a millisecond
      {"0.0019", 1ms},                        // cut down, not rounded
      {"0.000", 20s},                         // 0 however written
      {"3600.0001", 20s},                     // just past the longest
      {"3600.00000000000000000000001", 20s},  // past it beyond the digits kept
      {"0.00000000000000000000000001e26", 1s},
      {"1e400", 20s},
      {"1e", 20s},
      {"1e+", 20s},
      {".", 20s},
      {"1.2.3", 20s},
      {"+5", 20s},
      {"0x10", 20s},
      {"inf", 20s},
      {"5 ", 20s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printer_timeout_from(c.value), c.timeout) << (c.value ? c.value : "unset");
  }
}

}  // namespace
}  // namespace dg
