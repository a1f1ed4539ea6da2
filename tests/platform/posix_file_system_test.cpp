// The Linux disk: names in any letter case, errno to error numbers, full
// disks, and locks between two opens of one file. Runs in a fresh
// directory under the system's temporary directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>

#include "platform/linux/posix_file_system.h"
#include "platform/raised_error.h"
#include "store/phone_list.h"
#include "tests/fakes/outcomes.h"

namespace dg {
namespace {

namespace fs = std::filesystem;
using testing::error_of;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dialguard-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(directory, ignored);
  }

  std::string path(const std::string& name) const { return (fs::path(directory) / name).string(); }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string contents(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string directory;
  PosixFileSystem disk;
};

TEST_F(PosixFileSystemTest, FindsANameInAnyLetterCaseTheExactSpellingFirst) {
  EXPECT_EQ(disk.find_any_case(directory, "DGLIST.DAT"), std::nullopt);
  put("dglist.dat", "");
  put("dglist.dat.bak", "");
  EXPECT_EQ(disk.find_any_case(directory, "DGLIST.DAT"), "dglist.dat");
  put("DgList.Dat", "");
  EXPECT_EQ(disk.find_any_case(directory, "DGLIST.DAT"), "DgList.Dat");  // the first in byte order
  put("DGLIST.DAT", "");
  EXPECT_EQ(disk.find_any_case(directory, "DGLIST.DAT"), "DGLIST.DAT");
  EXPECT_EQ(disk.find_any_case(path("missing"), "DGLIST.DAT"), std::nullopt);
}

TEST_F(PosixFileSystemTest, WritesReadsTruncatesAndAppends) {
  auto file = disk.create(path("DGLIST.DAT"));
  file->write("abcdef", 6);
  EXPECT_EQ(file->size(), 6u);
  file->truncate(2);
  file->write("Z", 1);
  file->sync();
  file->close();
  file->close();  // a second close does nothing
  auto appending = disk.open_for_appending(path("DGLIST.DAT"));
  appending->write("\r\n", 2);
  appending->close();
  EXPECT_EQ(contents("DGLIST.DAT"), "abZ\r\n");
  auto reading = disk.open_for_reading(path("DGLIST.DAT"));
  char buffer[16];
  EXPECT_EQ(reading->read(buffer, sizeof buffer), 5u);
  EXPECT_EQ(reading->read(buffer, sizeof buffer), 0u);
  disk.create(path("DGLIST.DAT"))->close();
  EXPECT_EQ(contents("DGLIST.DAT"), "");
}

TEST_F(PosixFileSystemTest, MissingFileIs53) {
  EXPECT_EQ(error_of([&] { disk.open_for_reading(path("DGLIST.DAT")); }), 53);
  EXPECT_EQ(error_of([&] { disk.remove(path("DGLIST.DAT")); }), 53);
}

TEST_F(PosixFileSystemTest, MissingDirectoryIs76) {
  const std::string inside_missing = path("nowhere/DGLIST.DAT");
  EXPECT_EQ(error_of([&] { disk.open_for_reading(inside_missing); }), 76);
  EXPECT_EQ(error_of([&] { disk.open_for_appending(inside_missing); }), 76);
  EXPECT_EQ(error_of([&] { disk.create(inside_missing); }), 76);
  put("plain", "");
  EXPECT_EQ(error_of([&] { disk.open_for_reading(path("plain/DGLIST.DAT")); }), 76);  // ENOTDIR
}

TEST_F(PosixFileSystemTest, AccessDeniedIs75) {
  fs::create_directory(path("DGLIST.DAT"));
  EXPECT_EQ(error_of([&] { disk.open_for_appending(path("DGLIST.DAT")); }), 75);  // EISDIR
  put("readonly.dat", "x");
  fs::permissions(path("readonly.dat"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const int error = error_of([&] { disk.open_for_appending(path("readonly.dat")); });
  if (error == 0) GTEST_SKIP() << "running with rights that ignore file permissions";
  EXPECT_EQ(error, 75);
}

// A folder is refused at the open for reading, as it is when opened for
// writing: the failed step is then the open, whose retry finds the list once
// it has been put right. A named pipe without a writer opens at once and
// reads as empty, where a plain open would wait for a writer for ever.
TEST_F(PosixFileSystemTest, AFolderIsRefusedAtTheOpenAndAPipeWithoutWriterDoesNotWait) {
  fs::create_directory(path("DGLIST.DAT"));
  EXPECT_EQ(error_of([&] { disk.open_for_reading(path("DGLIST.DAT")); }), 75);

  const std::string pipe = path("pipe.dat");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::future<std::size_t> read_count = std::async(std::launch::async, [&] {
    char byte = 0;
    return disk.open_for_reading(pipe)->read(&byte, 1);
  });
  if (read_count.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
    ::close(::open(pipe.c_str(), O_WRONLY));  // lets the waiting open go
    ADD_FAILURE() << "the open waited for a writer";
  }
  EXPECT_EQ(read_count.get(), 0u);
}

TEST_F(PosixFileSystemTest, FullDiskIs61) {
  std::unique_ptr<File> full;
  if (error_of([&] { full = disk.open_for_appending("/dev/full"); }) != 0) GTEST_SKIP() << "no writable /dev/full";
  EXPECT_EQ(error_of([&] { full->write("5550101234\r\n", 12); }), 61);
}

// What a message outside the full screen needs: the system's reason and
// the file, from the open and from a call on the open file alike.
TEST_F(PosixFileSystemTest, AnErrorKeepsItsErrnoAndItsPath) {
  const auto raised = [](auto call) -> RaisedError {
    try {
      call();
    } catch (const RaisedError& error) {
      return error;
    }
    return RaisedError(0);
  };
  const RaisedError missing = raised([&] { disk.open_for_reading(path("DGLIST.DAT")); });
  EXPECT_EQ(missing.number(), 53);
  EXPECT_EQ(missing.system_error(), ENOENT);
  EXPECT_EQ(missing.context(), path("DGLIST.DAT"));

  std::unique_ptr<File> full;
  if (error_of([&] { full = disk.open_for_appending("/dev/full"); }) != 0) GTEST_SKIP() << "no writable /dev/full";
  const RaisedError write_failure = raised([&] { full->write("5550101234\r\n", 12); });
  EXPECT_EQ(write_failure.number(), 61);
  EXPECT_EQ(write_failure.system_error(), ENOSPC);
  EXPECT_EQ(write_failure.context(), "/dev/full");
}

TEST_F(PosixFileSystemTest, ExclusiveLockKeepsOutASecondOpen) {
  put("DGLIST.DAT", "x");
  auto writer = disk.open_for_appending(path("DGLIST.DAT"));
  auto reader = disk.open_for_reading(path("DGLIST.DAT"));
  writer->lock(LockMode::kExclusive);
  EXPECT_FALSE(reader->try_lock(LockMode::kShared));
  writer->unlock();
  EXPECT_TRUE(reader->try_lock(LockMode::kShared));
  EXPECT_FALSE(writer->try_lock(LockMode::kExclusive));
  auto second_reader = disk.open_for_reading(path("DGLIST.DAT"));
  EXPECT_TRUE(second_reader->try_lock(LockMode::kShared));
  reader->close();
  second_reader->unlock();
  EXPECT_TRUE(writer->try_lock(LockMode::kExclusive));
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// A list opened for appending can be read at any offset without moving the
// writing position, and the real list writer uses that to drop the Ctrl-Z
// marks a DOS program left at its end.
TEST_F(PosixFileSystemTest, AppendingCutsTrailingCtrlZMarksOnARealFile) {
  put("DGLIST.DAT", std::string("5550101234\r\nAnn Lee\r\nQuill\r\n\x1A\x1A", 30));
    {
    std::unique_ptr<File> file = disk.open_for_appending(path("DGLIST.DAT"));
    char last = 0;
    EXPECT_EQ(file->read_at(29, &last, 1), 1u);
    EXPECT_EQ(last, '\x1A');
    EXPECT_EQ(file->read_at(30, &last, 1), 0u);  // past the end
  }
  PhoneList list(disk, directory);
  StepsAsOne steps;
  list.append_record(PhoneRecord{"5550109876", "Bo Tran", "Kite"}, steps);
  EXPECT_EQ(contents("DGLIST.DAT"),
            "5550101234\r\nAnn Lee\r\nQuill\r\n5550109876\r\nBo Tran\r\nKite\r\n");
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// A file the open creates is synced with its folder (its name survives a
// crash); syncing again, or syncing a file that existed, is just the file.
TEST_F(PosixFileSystemTest, SyncingANewFileSucceedsWithItsFolder) {
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<File> created = disk.create(path("DGLIST.DAT"));
    created->write("x\r\n", 3);
    created->sync();
    created->sync();
    created->close();
  }
  std::unique_ptr<File> appended = disk.open_for_appending(path("NEW.DAT"));
  appended->write("y\r\n", 3);
  appended->sync();
  appended->close();
  EXPECT_EQ(contents("DGLIST.DAT"), "x\r\n");
  EXPECT_EQ(contents("NEW.DAT"), "y\r\n");
}

}  // namespace
}  // namespace dg
