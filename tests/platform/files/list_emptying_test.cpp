// Init's emptying of the list on the real file system, in a fresh current
// directory: the old list kept in DGLIST.BAK (an older backup in any letter
// case replaced), the list itself an empty file from then on; and a list
// that cannot be replaced kept as it was, with its error.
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
#include "store/list/phone_list.h"

namespace dg {
namespace {

namespace fs = std::filesystem;

class ListEmptyingTest : public ::testing::Test {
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
    fs::permissions(directory_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(directory_, ignored);
  }

  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string bytes_of(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  // The names in the current directory but the lock file, sorted.
  static std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      if (name != "DGLIST.LCK" && name != "dglist.lck") found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
  }
  // The error number emptying the list raises (0: none).
  int empty_list() {
    try {
      PhoneList(disk).empty_keeping_backup();
    } catch (const RaisedError& error) {
      return error.number();
    }
    return 0;
  }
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

  PosixFileSystem disk;

 private:
  fs::path directory_;
  fs::path earlier_directory_;
  std::string mount_point_;
};

TEST_F(ListEmptyingTest, TheListBecomesEmptyAndTheOldOneGoesToTheBackupInAnyLetterCase) {
  struct Case {
    const char* list;
    const char* older_backup;  // "" for none
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"DGLIST.DAT", "", {"DGLIST.BAK", "DGLIST.DAT"}},
      {"dglist.dat", "", {"DGLIST.BAK", "dglist.dat"}},
      {"DGLIST.DAT", "dglist.bak", {"DGLIST.DAT", "dglist.bak"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    for (const std::string& name : names()) fs::remove(name);
    put(c.list, "list\r\n");
    if (*c.older_backup != '\0') put(c.older_backup, "old\r\n");
    EXPECT_EQ(empty_list(), 0);
    EXPECT_EQ(names(), c.left);
    EXPECT_EQ(bytes_of(c.list), "");
    EXPECT_EQ(bytes_of(*c.older_backup != '\0' ? c.older_backup : "DGLIST.BAK"), "list\r\n");
  }
}

TEST_F(ListEmptyingTest, NoListBecomesAnEmptyOneAndAnEmptyListKeepsTheOlderBackup) {
  EXPECT_EQ(empty_list(), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"DGLIST.DAT"});
  put("DGLIST.BAK", "old\r\n");
  EXPECT_EQ(empty_list(), 0);
  EXPECT_EQ(bytes_of("DGLIST.BAK"), "old\r\n");
}

// The backup cannot be made: the list is kept, and the error raised.
TEST_F(ListEmptyingTest, AFolderAtTheBackupNameKeepsTheListWithError75) {
  fs::create_directory("DGLIST.BAK");
  put("DGLIST.DAT", "kept\r\n");
  EXPECT_EQ(empty_list(), 75);
  EXPECT_EQ(bytes_of("DGLIST.DAT"), "kept\r\n");
  EXPECT_TRUE(fs::is_directory("DGLIST.BAK"));
}

TEST_F(ListEmptyingTest, AListInAReadOnlyDirectoryIsKept) {
  if (::geteuid() != 0) {
    put("DGLIST.DAT", "kept\r\n");
    fs::permissions(".", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(empty_list(), 75);
    EXPECT_EQ(bytes_of("DGLIST.DAT"), "kept\r\n");
    return;
  }
  // Directory permissions do not stop root: a read-only mount does.
  if (!mount_tmpfs("ro")) GTEST_SKIP() << "running as root and no tmpfs can be mounted for a read-only directory";
  put("ro/DGLIST.DAT", "kept\r\n");
  if (!remount_read_only()) GTEST_SKIP() << "running as root and the tmpfs cannot be made read-only";
  fs::current_path("ro");
  EXPECT_EQ(empty_list(), 70);
  EXPECT_EQ(bytes_of("DGLIST.DAT"), "kept\r\n");
  fs::current_path("..");
}

}  // namespace
}  // namespace dg
