// The Linux command interpreter in a fresh current directory: the list's
// deletion carried out in any letter case and never reported, "break
// off" doing nothing, and other lines run under /bin/sh with the terminal
// handed over around them.
#include "platform/linux/process/shell_command_interpreter.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/linux/files/posix_file_system.h"
#include "platform/raised_error.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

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
    fs::current_path(earlier_directory_);
    if (!mount_point_.empty()) ::umount2(mount_point_.c_str(), MNT_DETACH);
    std::error_code ignored;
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
  int remove_list() {
    return error_raised_by([&] { interpreter.remove_phone_list(); });
  }
  template <typename Call>
  static int error_raised_by(Call call) {
    try {
      call();
    } catch (const RaisedError& error) {
      return error.number();
    }
    return 0;
  }
  // Mounts a small tmpfs at name in the current directory.
  bool mount_tmpfs(const std::string& name) {
    fs::create_directory(name);
    const std::string target = (fs::path(directory_) / name).string();
    if (::mount("tmpfs", target.c_str(), "tmpfs", 0, "size=64k") != 0) return false;
    mount_point_ = target;
    return true;
  }
  bool remount_read_only() {
    return ::mount("tmpfs", mount_point_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  }

  std::vector<std::string> handovers;
  PosixFileSystem disk;
  ShellCommandInterpreter interpreter{
      disk, [this] { handovers.push_back(fs::exists("marker") ? "release after" : "release before"); },
      [this] { handovers.push_back(fs::exists("marker") ? "reclaim after" : "reclaim before"); }};

 private:
  fs::path directory_;
  fs::path earlier_directory_;
  std::string mount_point_;
};

// The list is moved to DGLIST.BAK, not deleted, so an Init can be undone;
// each Init's backup replaces the one before.
TEST_F(ShellCommandInterpreterTest, RemovingTheListMovesItToTheBackupInAnyLetterCase) {
  for (const char* name : {"DGLIST.DAT", "dglist.dat", "DgList.Dat"}) {
    put(name, std::string(name) + "\r\n");
    put("dglist.dat.bak");
    put("DGLIST.DA");
    EXPECT_EQ(remove_list(), 0) << name;
    EXPECT_EQ(names(), (std::vector<std::string>{"DGLIST.BAK", "DGLIST.DA", "dglist.dat.bak"})) << name;
    std::ifstream backup("DGLIST.BAK", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), std::string(name) + "\r\n");
  }
  EXPECT_TRUE(handovers.empty());  // carried out without a shell
}

TEST_F(ShellCommandInterpreterTest, AnOlderBackupInAnyLetterCaseIsReplaced) {
  put("dglist.bak", "old\r\n");
  put("DGLIST.DAT", "list\r\n");
  EXPECT_EQ(remove_list(), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"dglist.bak"});
  std::ifstream backup("dglist.bak", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), "list\r\n");
}

// The spelling the program reads is kept; the others go as before.
TEST_F(ShellCommandInterpreterTest, RemovingTheListKeepsTheExactSpellingAndTakesTheOthers) {
  for (const char* name : {"DGLIST.DAT", "dglist.dat", "DgList.Dat", "dGLIST.dat"}) put(name, name);
  EXPECT_EQ(remove_list(), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"DGLIST.BAK"});
  std::ifstream backup("DGLIST.BAK", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), "DGLIST.DAT");
}

TEST_F(ShellCommandInterpreterTest, RemovingTheListWithNoListIsNoError) {
  EXPECT_EQ(remove_list(), 0);
  EXPECT_TRUE(names().empty());
}

// A directory of that name cannot be unlinked, whoever runs the test: it
// stays, unreported, and every file beside it still goes.
// A folder is never taken for the list to keep: one of the files is.
TEST_F(ShellCommandInterpreterTest, AnEntryThatCannotBeRemovedPassesUnreportedAndTheRestGo) {
  fs::create_directory("DGLIST.DAT");
  put("DgList.Dat");
  put("dglist.dat");
  EXPECT_EQ(remove_list(), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"DGLIST.BAK", "DGLIST.DAT"}));
  EXPECT_TRUE(fs::is_directory("DGLIST.DAT"));
}

// A list that cannot be moved aside is never deleted instead: the move's
// error goes to the caller (Init's trap) with the list and every other
// spelling where they were.
TEST_F(ShellCommandInterpreterTest, AListThatCannotBeMovedAsideIsKeptAndTheErrorRaised) {
  fs::create_directory("DGLIST.BAK");
  put("DGLIST.DAT", "kept\r\n");
  put("dglist.dat", "other\r\n");
  EXPECT_EQ(remove_list(), 75);
  EXPECT_EQ(names(), (std::vector<std::string>{"DGLIST.BAK", "DGLIST.DAT", "dglist.dat"}));
  EXPECT_TRUE(fs::is_directory("DGLIST.BAK"));
}

TEST_F(ShellCommandInterpreterTest, ListInAReadOnlyDirectoryIsKept) {
  if (::geteuid() != 0) {
    put("DGLIST.DAT", "kept\r\n");
    fs::permissions(".", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(remove_list(), 75);
    EXPECT_TRUE(fs::exists("DGLIST.DAT"));
    return;
  }
  // Directory permissions do not stop root: a read-only mount does.
  if (!mount_tmpfs("ro")) GTEST_SKIP() << "running as root and no tmpfs can be mounted for a read-only directory";
  put("ro/DGLIST.DAT", "kept\r\n");
  if (!remount_read_only()) GTEST_SKIP() << "running as root and the tmpfs cannot be made read-only";
  fs::current_path("ro");
  EXPECT_EQ(remove_list(), 70);
  EXPECT_TRUE(fs::exists("DGLIST.DAT"));
  fs::current_path("..");
}

TEST_F(ShellCommandInterpreterTest, BreakOffDoesNothing) {
  put("DGLIST.DAT");
  EXPECT_EQ(run("break off"), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"DGLIST.DAT"});
  EXPECT_TRUE(handovers.empty());
}

TEST_F(ShellCommandInterpreterTest, OtherLinesRunUnderTheShellWithTheTerminalHandedOver) {
  EXPECT_EQ(run("touch marker"), 0);
  EXPECT_TRUE(fs::exists("marker"));  // waited for
  EXPECT_EQ(handovers, (std::vector<std::string>{"release before", "reclaim after"}));
}

TEST_F(ShellCommandInterpreterTest, TheCommandsOwnFailureIsNotExamined) {
  EXPECT_EQ(run("exit 3"), 0);
  EXPECT_EQ(run("no-such-command-anywhere 2>/dev/null"), 0);
  EXPECT_EQ(handovers.size(), 4u);
}

}  // namespace
}  // namespace dg
