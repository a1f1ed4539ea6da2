// The default print queue through a CUPS server of the test's own: the
// listing as one raw job, byte for byte, and the errors of a queue that
// cannot take it, a server that is not there or does not answer.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/printing/cups_printer.h"
#include "platform/linux/printing/printer_factory.h"
#include "tests/platform/printing/printer_test_support.h"
#include "tests/platform/printing/private_cups_server.h"

namespace dg {
namespace {

using namespace std::chrono_literals;
using testing::error_of;
using testing::PrivateCupsServer;
using testing::sample_listing;
using testing::send_text;
using testing::TempDirectory;

// Sets environment variables for the test's duration (nullptr unsets).
class ScopedEnvironment {
 public:
  void set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// The default queue as the program finds it: DIALGUARD_PRINTER unset, the
// server named by CUPS_SERVER, no user or environment default queue.
void use_server(ScopedEnvironment& environment, const std::string& socket, const std::string& home) {
  environment.set("CUPS_SERVER", socket.c_str());
  environment.set("HOME", home.c_str());
  for (const char* name : {"DIALGUARD_PRINTER", "PRINTER", "LPDEST"}) environment.set(name, nullptr);
}

class CupsPrinterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new PrivateCupsServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    if (!server->why_unavailable().empty()) {
      GTEST_SKIP() << "CUPS cannot be started here: " << server->why_unavailable();
    }
    server->run("lpadmin -x no-paper");
    ASSERT_TRUE(server->add_raw_queue("dgtest", "capture")) << server->log_tail();
    ASSERT_TRUE(server->run("lpadmin -d dgtest"));
    server->forget_captured_jobs();
    use_server(environment, server->socket_path(), home.path());
  }

  std::unique_ptr<Printer> default_queue_printer() {
    std::unique_ptr<Printer> printer = make_printer_from_environment();
    return printer;
  }

  static PrivateCupsServer* server;
  TempDirectory home;
  ScopedEnvironment environment;
};

PrivateCupsServer* CupsPrinterTest::server = nullptr;

TEST_F(CupsPrinterTest, EachListingIsOneRawJobOfExactlyItsBytes) {
  std::unique_ptr<Printer> printer = default_queue_printer();
  send_text(*printer, sample_listing());
  printer->end_job();
  send_text(*printer, "a listing abandoned mid-li");  // what was sent is delivered
  printer->end_job();
  const std::vector<std::string> jobs = server->captured_jobs(2);
  ASSERT_EQ(jobs.size(), 2u) << server->log_tail();
  EXPECT_EQ(jobs[0], sample_listing());
  EXPECT_EQ(jobs[1], "a listing abandoned mid-li");
}

TEST_F(CupsPrinterTest, AListingLongerThanOneChunkArrivesWhole) {
  std::string listing;
  for (int line = 0; line < 2000; ++line) listing += "5550101234  Ann Lee" + std::to_string(line) + "\r\n";
  std::unique_ptr<Printer> printer = default_queue_printer();
  send_text(*printer, listing);
  printer->end_job();
  const std::vector<std::string> jobs = server->captured_jobs(1);
  ASSERT_EQ(jobs.size(), 1u) << server->log_tail();
  EXPECT_EQ(jobs[0], listing);
}

// The refusal shows at the listing's first character; once the queue takes
// jobs again, the same character (a retry) begins the job.
TEST_F(CupsPrinterTest, AQueueThatRejectsJobsIs57UntilItAcceptsThemAgain) {
  ASSERT_TRUE(server->run("cupsreject dgtest"));
  std::unique_ptr<Printer> printer = default_queue_printer();
  EXPECT_EQ(error_of([&] { printer->send('D'); }), 57);
  ASSERT_TRUE(server->run("cupsaccept dgtest"));
  send_text(*printer, "D\r\n");
  printer->end_job();
  EXPECT_EQ(server->captured_jobs(1), std::vector<std::string>{"D\r\n"});
}

TEST_F(CupsPrinterTest, ADisabledQueueIs57) {
  ASSERT_TRUE(server->run("cupsdisable dgtest"));
  std::unique_ptr<Printer> printer = default_queue_printer();
  EXPECT_EQ(error_of([&] { printer->send('D'); }), 57);
}

TEST_F(CupsPrinterTest, NoDefaultQueueIs57) {
  ASSERT_TRUE(server->run("lpadmin -x dgtest"));
  std::unique_ptr<Printer> printer = default_queue_printer();
  EXPECT_EQ(error_of([&] { printer->send('D'); }), 57);
}

TEST_F(CupsPrinterTest, AQueueOutOfPaperIs27) {
  ASSERT_TRUE(server->add_raw_queue("no-paper", "no-paper"));
  ASSERT_TRUE(server->run("lpadmin -d no-paper"));
  // A first job makes the printer report that its paper has run out.
  ASSERT_TRUE(server->run("echo x | lp -o raw"));
  bool reported = false;
  for (int tries = 0; tries < 100 && !reported; ++tries) {
    reported = server->run("lpstat -l -p no-paper | grep -q media-empty");
    if (!reported) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(reported) << server->log_tail();
  std::unique_ptr<Printer> printer = default_queue_printer();
  EXPECT_EQ(error_of([&] { printer->send('D'); }), 27);
}

TEST(CupsServerMissingTest, NoPrintServerIs57) {
  TempDirectory directory;
  ScopedEnvironment environment;
  use_server(environment, directory.path("no-server.sock"), directory.path());
  std::unique_ptr<Printer> printer = make_printer_from_environment();
  EXPECT_EQ(error_of([&] { printer->send('D'); }), 57);
}

// The library is loaded by the first job, so a machine without it still
// runs everything but printing to the default queue.
TEST(CupsServerMissingTest, NoCupsLibraryIs57) {
  CupsPrinter printer(1s, nullptr, "libdialguard-no-such-cups.so.2");
  EXPECT_EQ(error_of([&] { printer.send('D'); }), 57);
  EXPECT_EQ(error_of([&] { printer.send('D'); }), 57);  // and again, not a crash
  printer.end_job();
}

// A SIGTERM that another thread marks while the printer waits.
struct StopsLater final : StopSignals {
  std::atomic<int> request{0};
  bool break_marked() override { return false; }
  int termination_requested() override { return request; }
};

// A server that takes the connection and never answers.
TEST(CupsServerMissingTest, AServerThatDoesNotAnswerIs24) {
  TempDirectory directory;
  const std::string socket_path = directory.path("silent.sock");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ScopedEnvironment environment;
  use_server(environment, socket_path, directory.path());
  std::unique_ptr<Printer> printer = make_printer_for_destination("", 300ms);
  EXPECT_EQ(error_of([&] { printer->send('D'); }), 24);

  // However long the time-out, a stop request ends the wait at once.
  StopsLater stops;
  std::unique_ptr<Printer> stopped = make_printer_for_destination("", 60s, &stops);
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    stops.request = 15;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of([&] { stopped->send('D'); }), 24);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  ::close(listener);
}

}  // namespace
}  // namespace dg
