// The Linux command interpreter in a fresh current directory: "break off"
// doing nothing, and other lines run under /bin/sh with the terminal
// handed over around them.
#include "platform/linux/process/shell_command_interpreter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/raised_error.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty current directory, so relative names in its command lines and in put
// and names mean the same place. The interpreter's two callbacks write to handovers, which shows
// when the terminal was given away and taken back.
class ShellCommandInterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dialguard-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    earlier_directory_ = fs::current_path();
    fs::current_path(directory_);
  }
  void TearDown() override {
    // The process must leave the directory before it is removed, or later tests would start in one
    // that no longer exists.
    fs::current_path(earlier_directory_);
    std::error_code ignored;
    // Removing entries needs write and search permission on their directory. Each one is opened up
    // before the iterator descends into it.
    for (const auto& entry : fs::recursive_directory_iterator(directory_, ignored)) {
      if (entry.is_directory(ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(directory_, ignored);
  }

  static void put(const std::string& name, const std::string& bytes = "x\r\n") {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // The names in the current directory, sorted.
  static std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(".")) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  // Runs line, answering the error number it raised (0: none).
  int run(const std::string& line) {
    return error_raised_by([&] { interpreter.run_command(line); });
  }
  // Only RaisedError becomes a number; another exception passes through and fails the test.
  template <typename Call>
  static int error_raised_by(Call call) {
    try {
      call();
    } catch (const RaisedError& error) {
      return error.number();
    }
    return 0;
  }
  std::vector<std::string> handovers;
  // Each callback looks for marker at the moment it is called, so its entry tells whether a
  // command that creates the file had run by then.
  ShellCommandInterpreter interpreter{
      [this] { handovers.push_back(fs::exists("marker") ? "release after" : "release before"); },
      [this] { handovers.push_back(fs::exists("marker") ? "reclaim after" : "reclaim before"); }};

 private:
  fs::path directory_;
  fs::path earlier_directory_;
};

TEST_F(ShellCommandInterpreterTest, BreakOffDoesNothing) {
  put("DGLIST.DAT");
  EXPECT_EQ(run("break off"), 0);
  // The listing would show a file made by the line, and an empty handovers that the terminal was
  // not handed over.
  EXPECT_EQ(names(), std::vector<std::string>{"DGLIST.DAT"});
  EXPECT_TRUE(handovers.empty());
}

TEST_F(ShellCommandInterpreterTest, OtherLinesRunUnderTheShellWithTheTerminalHandedOver) {
  EXPECT_EQ(run("touch marker"), 0);
  EXPECT_TRUE(fs::exists("marker"));  // waited for
  // touch creates marker between the two callbacks; "reclaim before" would mean the terminal was
  // taken back too early.
  EXPECT_EQ(handovers, (std::vector<std::string>{"release before", "reclaim after"}));
}

TEST_F(ShellCommandInterpreterTest, TheCommandsOwnFailureIsNotExamined) {
  EXPECT_EQ(run("exit 3"), 0);
  EXPECT_EQ(run("no-such-command-anywhere 2>/dev/null"), 0);
  // Two lines with a release and a reclaim each make 4: a failing command still gets its reclaim.
  EXPECT_EQ(handovers.size(), 4u);
}

}  // namespace
}  // namespace dg
