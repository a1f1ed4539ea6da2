// The Linux disk: names in any letter case, errno to error numbers, full
// disks, and locks between two opens of one file. Runs in a fresh
// directory under the system's temporary directory.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/file.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/files/posix_file_system.h"
#include "platform/raised_error.h"
#include "store/files/file_replacement.h"
#include "store/list/phone_list.h"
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
}

// The list's folder may be shared with people we do not trust: a name made
// anew opens nothing that stands there already, a link, a pipe or a folder.
TEST_F(PosixFileSystemTest, CreateRefusesEveryNameThatExists) {
  put("secret", "root's");
  put("DGLIST.DAT", "old");
  fs::create_symlink(path("secret"), path("link"));
  fs::create_symlink(path("nowhere"), path("dangling"));
  fs::create_directory(path("folder"));
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  for (const char* name : {"DGLIST.DAT", "link", "dangling", "folder", "pipe"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(error_of([&] { disk.create(path(name)); }), error_number::kFileAlreadyExists);
  }
  EXPECT_EQ(contents("secret"), "root's");
  EXPECT_EQ(contents("DGLIST.DAT"), "old");
  EXPECT_FALSE(fs::exists(path("nowhere")));
}

// An append to a name that is not there makes the file itself: a link
// planted there to a missing file is refused, never created through; a
// link to a file that is there is appended through as ever.
TEST_F(PosixFileSystemTest, AppendingMakesAMissingFileButNeverThroughALink) {
  fs::create_symlink(path("nowhere"), path("DGLIST.DAT"));
  EXPECT_EQ(error_of([&] { disk.open_for_appending(path("DGLIST.DAT")); }), error_number::kFileNotFound);
  EXPECT_FALSE(fs::exists(path("nowhere")));
  disk.open_for_appending(path("new.dat"))->write("a", 1);
  EXPECT_EQ(contents("new.dat"), "a");
  put("real.dat", "b");
  fs::create_symlink(path("real.dat"), path("to_real"));
  disk.open_for_appending(path("to_real"))->write("c", 1);
  EXPECT_EQ(contents("real.dat"), "bc");
}

// A new file has no name anyone could plant something at: put in place, it
// replaces a link at the name rather than write through it; dropped, it
// leaves nothing; an old fixed temporary name is never touched.
TEST_F(PosixFileSystemTest, AnUnnamedFileIsPutInPlaceWithoutFollowingAnything) {
  put("secret", "root's");
  fs::create_symlink(path("secret"), path("DGLIST.DAT"));
  fs::create_symlink(path("secret"), path("DGLIST.DAT.tmp"));
  {
    std::unique_ptr<File> dropped = disk.create_unnamed(path("DGLIST.DAT"));
    dropped->write("never", 5);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 3);
  std::unique_ptr<File> made = disk.create_unnamed(path("DGLIST.DAT"));
  made->write("new", 3);
  made->sync();
  made->put_in_place(path("DGLIST.DAT"));
  made->close();
  EXPECT_FALSE(fs::is_symlink(path("DGLIST.DAT")));
  EXPECT_EQ(contents("DGLIST.DAT"), "new");
  EXPECT_EQ(contents("secret"), "root's");
  EXPECT_TRUE(fs::is_symlink(path("DGLIST.DAT.tmp")));
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 3) << "no name left over";
  fs::create_directory(path("folder"));
  std::unique_ptr<File> over_folder = disk.create_unnamed(path("folder"));
  EXPECT_EQ(error_of([&] { over_folder->put_in_place(path("folder")); }), 75);
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 4);
}

// What the program appends to beside the list (DGLIST.BAD, the change
// log): never through a link, never a second name of another file, never
// a file of someone else's.
TEST_F(PosixFileSystemTest, ASideFileIsOnlyOurOwnRegularFile) {
  put("secret", "root's");
  fs::create_symlink(path("secret"), path("link"));
  ASSERT_EQ(::link(path("secret").c_str(), path("hard").c_str()), 0);
  fs::create_directory(path("folder"));
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  const struct {
    const char* name;
    int error;
  } refused[] = {{"link", 76}, {"hard", 75}, {"folder", 75}, {"pipe", 64}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_of([&] { disk.open_side_file(path(c.name), std::nullopt); }), c.error);
  }
  EXPECT_EQ(contents("secret"), "root's");
  std::unique_ptr<File> side = disk.open_side_file(path("DGLIST.BAD"), std::nullopt);
  side->write("part", 4);
  side->close();
  disk.open_side_file(path("DGLIST.BAD"), std::nullopt)->write("+", 1);
  EXPECT_EQ(contents("DGLIST.BAD"), "part+");
  if (::geteuid() != 0) return;
  put("theirs", "");
  ASSERT_EQ(::chown(path("theirs").c_str(), 65534, 65534), 0);
  EXPECT_EQ(error_of([&] { disk.open_side_file(path("theirs"), std::nullopt); }), 75);
  EXPECT_EQ(error_of([&] { disk.open_side_file(path("theirs"), 65533u); }), 75);
  disk.open_side_file(path("theirs"), 65534u)->write("ok", 2);  // the list's owner's
  EXPECT_EQ(contents("theirs"), "ok");
}

// The list's lock is its lock file's, which only those who may write the
// list may open: a reader of the list cannot hold up the writers.
TEST_F(PosixFileSystemTest, TheLockFileIsMadeByAWriterForThoseWhoMayWriteTheList) {
  put("DGLIST.DAT", "list");
  const struct {
    unsigned list_mode;
    unsigned lock_mode;
  } modes[] = {{0644, 0600}, {0664, 0660}, {0666, 0666}, {0444, 0600}, {0640, 0600}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.list_mode);
    ASSERT_EQ(::chmod(path("DGLIST.DAT").c_str(), m.list_mode), 0);
    std::remove(path("DGLIST.LCK").c_str());
    EXPECT_TRUE(disk.open_lock(path("DGLIST.DAT"), LockUse::kReading)->try_lock(LockMode::kExclusive));
    EXPECT_FALSE(fs::exists(path("DGLIST.LCK"))) << "a reader makes no lock file";
    std::unique_ptr<LockableFile> lock = disk.open_lock(path("DGLIST.DAT"), LockUse::kWriting);
    struct stat info;
    ASSERT_EQ(::stat(path("DGLIST.LCK").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, m.lock_mode);
    EXPECT_TRUE(lock->try_lock(LockMode::kExclusive));
    // A reader's open of the lock file is another open file: it waits.
    EXPECT_FALSE(disk.open_lock(path("DGLIST.DAT"), LockUse::kReading)->try_lock(LockMode::kShared));
  }
  EXPECT_EQ(contents("DGLIST.DAT"), "list");
}

// A lock file planted in the folder (a link, a pipe, a folder) is never
// used: a reader reads without it, a writer that may puts it aside for a
// fresh lock file of its own, locked before it is in place. (Planted by
// another user, where this one may not move it: tests/e2e.)
TEST_F(PosixFileSystemTest, APlantedLockFileIsPutAsideByAWriter) {
  put("DGLIST.DAT", "list");
  put("secret", "root's");
  const std::vector<std::pair<std::string, std::function<void()>>> plants = {
      {"a link", [&] { fs::create_symlink(path("secret"), path("DGLIST.LCK")); }},
      {"a dangling link", [&] { fs::create_symlink(path("nowhere"), path("DGLIST.LCK")); }},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(path("DGLIST.LCK").c_str(), 0600), 0); }},
      {"a folder", [&] { fs::create_directory(path("DGLIST.LCK")); }},
      {"a second name of another file", [&] { fs::create_hard_link(path("secret"), path("DGLIST.LCK")); }},
  };
  for (const auto& [what, plant] : plants) {
    SCOPED_TRACE(what);
    plant();
    EXPECT_TRUE(disk.open_lock(path("DGLIST.DAT"), LockUse::kReading)->try_lock(LockMode::kShared));
    std::unique_ptr<LockableFile> lock = disk.open_lock(path("DGLIST.DAT"), LockUse::kWriting);
    EXPECT_TRUE(lock->try_lock(LockMode::kExclusive));
    struct stat info;
    ASSERT_EQ(::lstat(path("DGLIST.LCK").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_nlink, 1U);
    EXPECT_EQ(info.st_mode & 07777, 0600U);
    EXPECT_FALSE(disk.open_lock(path("DGLIST.DAT"), LockUse::kWriting)->try_lock(LockMode::kShared))
        << "every writer locks the new file";
    lock.reset();
    EXPECT_EQ(contents("secret"), "root's");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DGLIST.DAT", "DGLIST.LCK", "secret"})) << "the plant is gone";
    fs::remove(path("DGLIST.LCK"));
  }
}

// A writer that locked a lock file put aside meanwhile lets it go and
// locks the one in its place.
TEST_F(PosixFileSystemTest, ALockOnALockFilePutAsideIsTakenAgainOnTheNewOne) {
  put("DGLIST.DAT", "list");
  std::unique_ptr<LockableFile> first = disk.open_lock(path("DGLIST.DAT"), LockUse::kWriting);
  ASSERT_EQ(::rename(path("DGLIST.LCK").c_str(), path("old.lck").c_str()), 0);
  put("DGLIST.LCK", "");
  ASSERT_EQ(::chmod(path("DGLIST.LCK").c_str(), 0600), 0);
  EXPECT_TRUE(first->try_lock(LockMode::kExclusive));
  EXPECT_FALSE(disk.open_lock(path("DGLIST.DAT"), LockUse::kWriting)->try_lock(LockMode::kExclusive));
  const int old = ::open(path("old.lck").c_str(), O_RDONLY);
  EXPECT_EQ(::flock(old, LOCK_EX | LOCK_NB), 0) << "the old file is not held";
  ::close(old);
}

// A copy a killed rewrite left beside the list goes at the next writer's
// lock; nothing else of a like name does.
TEST_F(PosixFileSystemTest, AWritersLockRemovesTheCopiesAKilledRewriteLeft) {
  put("DGLIST.DAT", "list");
  put("other.dat", "other");
  const std::string leftover = ".DGLIST.DAT.0123456789abcdef.tmp";
  const std::vector<std::pair<std::string, std::function<void()>>> kept = {
      {"someone else's",
       [&] {
         if (::geteuid() != 0) return;  // only root can give a file away
         put(".DGLIST.DAT.1111111111111111.tmp", "x");
         ASSERT_EQ(::chown(path(".DGLIST.DAT.1111111111111111.tmp").c_str(), 65534, 65534), 0);
       }},
      {"a second name",
       [&] { fs::create_hard_link(path("other.dat"), path(".DGLIST.DAT.2222222222222222.tmp")); }},
      {"a link", [&] { fs::create_symlink(path("other.dat"), path(".DGLIST.DAT.3333333333333333.tmp")); }},
      {"a folder", [&] { fs::create_directory(path(".DGLIST.DAT.4444444444444444.tmp")); }},
      {"another pattern", [&] { put(".DGLIST.DAT.notrandomatall.tmp", "x"); }},
      {"another file's", [&] { put(".other.dat.5555555555555555.tmp", "x"); }},
  };
  for (const auto& plant : kept) plant.second();
  put(leftover, "a whole copy of the list");
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory)) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  };
  std::vector<std::string> expected = names();
  expected.erase(std::find(expected.begin(), expected.end(), leftover));
  expected.insert(std::upper_bound(expected.begin(), expected.end(), "DGLIST.LCK"), "DGLIST.LCK");
  EXPECT_TRUE(disk.open_lock(path("DGLIST.DAT"), LockUse::kReading)->try_lock(LockMode::kShared));
  EXPECT_TRUE(disk.open_lock(path("DGLIST.DAT"), LockUse::kWriting)->try_lock(LockMode::kShared));
  EXPECT_TRUE(fs::exists(path(leftover))) << "a reader's or a shared lock removes nothing";
  std::unique_ptr<LockableFile> lock = disk.open_lock(path("DGLIST.DAT"), LockUse::kWriting);
  lock->lock(LockMode::kExclusive);
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(contents("other.dat"), "other");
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

// Only regular files are opened by name: anything else is refused before
// a byte is read or written, and without waiting (a named pipe with no
// process at its other end would otherwise hold the open for ever, or read
// as an empty list). Each open runs on a thread of its own so that a
// waiting open fails the test instead of hanging it.
TEST_F(PosixFileSystemTest, ANameThatLeadsToNoRegularFileIsRefusedAtOnce) {
  fs::create_directory(path("folder"));
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", path("zero"));
  fs::create_symlink("/dev/null", path("null"));
  fs::create_symlink("pipe", path("to-pipe"));
  fs::create_symlink("loop-b", path("loop-a"));
  fs::create_symlink("loop-a", path("loop-b"));
  struct Case {
    const char* name;
    int error;
  } cases[] = {
      {"folder", 75},   // access denied, as Linux refuses a folder for writing
      {"pipe", 64},     // bad file name: not a file the list can be
      {"to-pipe", 64},  // through a symbolic link as well
      {"zero", 64},     // a device that reads for ever
      {"null", 64},     // one that takes every byte and keeps none
      {"loop-a", 76},   // path not found: the links lead nowhere
  };
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> opens = {
      {"reading", [&](const std::string& p) { disk.open_for_reading(p); }},
      {"appending", [&](const std::string& p) { disk.open_for_appending(p); }},
  };
  for (const Case& c : cases) {
    for (const auto& [open_name, open] : opens) {
      SCOPED_TRACE(std::string(c.name) + ", " + open_name);
      std::future<int> error =
          std::async(std::launch::async, [&, open = open] { return error_of([&] { open(path(c.name)); }); });
      if (error.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        ::close(::open(path("pipe").c_str(), O_RDWR));  // lets a waiting open go
        ADD_FAILURE() << "the open waited";
      }
      EXPECT_EQ(error.get(), c.error);
    }
  }
  EXPECT_TRUE(fs::is_fifo(path("pipe"))) << "nothing was created in the pipe's place";
}

TEST_F(PosixFileSystemTest, ARefusedFileKeepsItsPathAndASymlinkLoopItsErrno) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_symlink("loop", path("loop"));
  for (const auto& [name, system_error] : {std::pair{"pipe", 0}, std::pair{"loop", ELOOP}}) {
    try {
      disk.open_for_reading(path(name));
      ADD_FAILURE() << name << " was opened";
    } catch (const RaisedError& error) {
      EXPECT_EQ(error.context(), path(name));
      EXPECT_EQ(error.system_error(), system_error) << name;
    }
  }
}

// Standard input from a pipe whose writer sends nothing: the read waits for
// data, and a stop request ends the wait (51, EINTR) instead of the data.
TEST_F(PosixFileSystemTest, AStopRequestEndsAWaitForStandardInput) {
  struct StopsLater final : StopSignals {
    std::atomic<bool> marked{false};
    bool break_marked() override { return marked; }
    int termination_requested() override { return 0; }
  } stops;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const int saved_input = ::dup(STDIN_FILENO);
  ASSERT_EQ(::dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
  PosixFileSystem heard(&stops);
  std::unique_ptr<File> input = heard.open_standard_input();
  ::dup2(saved_input, STDIN_FILENO);
  ::close(saved_input);
  ::close(ends[0]);

  ASSERT_EQ(::write(ends[1], "ab", 2), 2);
  char bytes[4] = {};
  EXPECT_EQ(input->read(bytes, 4), 2u) << "data that is there is read at once";
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stops.marked = true;
  });
  int system_error = 0;
  try {
    input->read(bytes, 4);
  } catch (const RaisedError& error) {
    system_error = error.system_error();
  }
  stopper.join();
  EXPECT_EQ(system_error, EINTR);
  ::close(ends[1]);
}

TEST_F(PosixFileSystemTest, ARegularFileThroughASymbolicLinkIsOpened) {
  put("real.dat", "abc");
  fs::create_symlink("real.dat", path("DGLIST.DAT"));
  char bytes[4] = {};
  EXPECT_EQ(disk.open_for_reading(path("DGLIST.DAT"))->read(bytes, 4), 3u);
  disk.open_for_appending(path("DGLIST.DAT"))->write("d", 1);
  EXPECT_EQ(contents("real.dat"), "abcd");
}

// A file the system will not let grow (a size limit, EFBIG, as a full disk
// would be, ENOSPC): only regular files are opened, so /dev/full cannot
// stand in.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = SIG_DFL;
};

TEST_F(PosixFileSystemTest, FullDiskIs61) {
  put("DGLIST.DAT", "");
  std::unique_ptr<File> full = disk.open_for_appending(path("DGLIST.DAT"));
  FileSizeLimit limit(4);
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

  put("DGLIST.DAT", "");
  std::unique_ptr<File> full = disk.open_for_appending(path("DGLIST.DAT"));
  FileSizeLimit limit(0);
  const RaisedError write_failure = raised([&] { full->write("5550101234\r\n", 12); });
  EXPECT_EQ(write_failure.number(), 61);
  EXPECT_EQ(write_failure.system_error(), EFBIG);
  EXPECT_EQ(write_failure.context(), path("DGLIST.DAT"));
}

// What a rewrite of the list rests on: which file a name leads to, a
// rename over it, the folder's sync, and the old file's access given on.
TEST_F(PosixFileSystemTest, RenameOverANameLeadsItToTheNewFile) {
  put("DGLIST.DAT", "old");
  put("DGLIST.DAT.tmp", "new");
  std::unique_ptr<File> old_file = disk.open_for_reading(path("DGLIST.DAT"));
  EXPECT_EQ(disk.identity_of(path("DGLIST.DAT")), old_file->identity());
  disk.rename(path("DGLIST.DAT.tmp"), path("DGLIST.DAT"));
  disk.sync_directory(directory);
  EXPECT_NE(disk.identity_of(path("DGLIST.DAT")), old_file->identity());
  EXPECT_EQ(contents("DGLIST.DAT"), "new");
  char byte = 0;
  EXPECT_EQ(old_file->read(&byte, 1), 1u);  // the old file is still whole for whoever has it open
  EXPECT_EQ(byte, 'o');
  EXPECT_FALSE(disk.identity_of(path("DGLIST.DAT.tmp")));
  EXPECT_EQ(error_of([&] { disk.rename(path("none"), path("DGLIST.DAT")); }), 53);
  EXPECT_EQ(error_of([&] { disk.sync_directory(path("none")); }), 53);
}

// A list kept elsewhere and linked to (each node's folder, a shared disk):
// a rewrite replaces the file the links lead to, beside it, and every link
// stays, so every node still reads the one list.
TEST_F(PosixFileSystemTest, ARewriteThroughSymbolicLinksReplacesTheFileTheyLeadTo) {
  fs::create_directory(path("shared"));
  put("shared/list.dat", "old");
  fs::create_symlink("shared/list.dat", path("hop"));   // relative to its folder
  fs::create_symlink(path("hop"), path("DGLIST.DAT"));  // absolute
  EXPECT_EQ(disk.link_target(path("DGLIST.DAT")), path("shared/list.dat"));
  EXPECT_EQ(disk.link_target(path("shared/list.dat")), path("shared/list.dat"));
  EXPECT_EQ(disk.link_target(path("none")), path("none"));
  {
    FileReplacement replacement(disk, path("DGLIST.DAT"), std::nullopt, FileReplacement::WhenMissing::kFail);
    replacement.replace([](File& out) { out.write("new", 3); });
  }
  EXPECT_TRUE(fs::is_symlink(path("DGLIST.DAT")));
  EXPECT_TRUE(fs::is_symlink(path("hop")));
  EXPECT_EQ(contents("shared/list.dat"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 3) << "no temporary file";
  // The list and its lock file, beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(path("shared")), fs::directory_iterator()), 2);
  EXPECT_TRUE(fs::exists(path("shared/list.lck")));
}

TEST_F(PosixFileSystemTest, AccessIsGivenOnToAnotherFile) {
  put("DGLIST.DAT", "old");
  ASSERT_EQ(::chmod(path("DGLIST.DAT").c_str(), 0640), 0);
  std::unique_ptr<File> old_file = disk.open_for_reading(path("DGLIST.DAT"));
  std::unique_ptr<File> new_file = disk.create(path("NEW.DAT"));
  new_file->set_access(*old_file->access());
  struct stat info;
  ASSERT_EQ(::stat(path("NEW.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// The sysop running a removal as root must not take the list away from the
// BBS user whose nodes write it.
TEST_F(PosixFileSystemTest, TheSuperUserGivesTheOwnerOnToo) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the super-user may give a file away";
  put("DGLIST.DAT", "old");
  ASSERT_EQ(::chown(path("DGLIST.DAT").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path("DGLIST.DAT").c_str(), 0600), 0);
  std::unique_ptr<File> old_file = disk.open_for_reading(path("DGLIST.DAT"));
  std::unique_ptr<File> new_file = disk.create(path("NEW.DAT"));
  new_file->set_access(*old_file->access());
  struct stat info;
  ASSERT_EQ(::stat(path("NEW.DAT").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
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
  EXPECT_EQ(contents("DGLIST.DAT"), "5550101234\r\nAnn Lee\r\nQuill\r\n5550109876\r\nBo Tran\r\nKite\r\n");
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

// A file the open creates is synced with its folder (its name survives a
// crash); syncing again, or syncing a file that existed, is just the file.
TEST_F(PosixFileSystemTest, SyncingANewFileSucceedsWithItsFolder) {
  std::unique_ptr<File> created = disk.create(path("DGLIST.DAT"));
  created->write("x\r\n", 3);
  created->sync();
  created->sync();
  created->close();
  std::unique_ptr<File> appended = disk.open_for_appending(path("NEW.DAT"));
  appended->write("y\r\n", 3);
  appended->sync();
  appended->close();
  EXPECT_EQ(contents("DGLIST.DAT"), "x\r\n");
  EXPECT_EQ(contents("NEW.DAT"), "y\r\n");
}

}  // namespace
}  // namespace dg
