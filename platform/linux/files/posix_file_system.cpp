#include "platform/linux/files/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/path_text.h"
#include "platform/linux/calls/errno_mapping.h"
#include "platform/linux/calls/owned_descriptor.h"
#include "platform/linux/calls/posix_calls.h"
#include "platform/linux/files/leftover_rewrites.h"
#include "platform/linux/files/lock_holders.h"
#include "platform/linux/files/squatted_names.h"
#include "platform/raised_error.h"

namespace dg {

namespace {

// How long a read of standard input waits before it looks for a stop
// request again.
constexpr int kStopSlice = 100;

// A name in path's folder that nobody can guess before it exists: path's
// own, hidden, with 64 random bits.
std::string unguessable_name_beside(const std::string& path) {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) {
    bits = static_cast<std::uint64_t>(::getpid()) << 32 ^ static_cast<std::uint64_t>(::time(nullptr));
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::string suffix;
  for (int digit = 0; digit < 16; ++digit, bits >>= 4) suffix += kHex[bits & 0xf];
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + base + "." + suffix + ".tmp";
}

bool directory_missing(const std::string& path) {
  struct stat info;
  return ::stat(folder_of(path).c_str(), &info) != 0;
}

// Raises the error for errno_value on path, telling a missing file (53)
// from a missing directory (76).
[[noreturn]] void raise_errno(int errno_value, const std::string& path = {}) {
  const bool parent_missing = errno_value == ENOENT && !path.empty() && directory_missing(path);
  throw file_error(errno_value, path, parent_missing);
}

void sync_folder(const std::string& directory) {
  const OwnedDescriptor folder(
      retry_interrupted([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!folder.valid()) raise_errno(errno, directory);
  if (retry_interrupted([&] { return ::fsync(folder.get()); }) != 0) raise_errno(errno, directory);
}

class PosixFile final : public File {
 public:
  // path names the file in messages ("" for standard input).
  explicit PosixFile(int descriptor, std::string path = {}) : descriptor_(descriptor), path_(std::move(path)) {}
  ~PosixFile() override {
    if (!temporary_name_.empty()) ::unlink(temporary_name_.c_str());
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::size_t read(char* buffer, std::size_t size) override {
    if (stops_ != nullptr) wait_readable();
    const ssize_t count = retry_interrupted([&] { return ::read(descriptor_.get(), buffer, size); });
    if (count < 0) fail(errno);
    return static_cast<std::size_t>(count);
  }

  // Goes on after a short write; one that makes no progress is a full disk.
  void write(const char* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t count = retry_interrupted([&] { return ::write(descriptor_.get(), data, size); });
      if (count < 0) fail(errno);
      if (count == 0) throw RaisedError(error_number::kDiskFull, 0, path_);
      data += count;
      size -= static_cast<std::size_t>(count);
    }
  }

  std::uint64_t size() override {
    struct stat info;
    if (::fstat(descriptor_.get(), &info) != 0) fail(errno);
    return static_cast<std::uint64_t>(info.st_size);
  }

  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    const auto at = static_cast<off_t>(offset);
    const ssize_t count = retry_interrupted([&] { return ::pread(descriptor_.get(), buffer, size, at); });
    if (count < 0) fail(errno);
    return static_cast<std::size_t>(count);
  }

  void truncate(std::uint64_t length) override {
    const auto offset = static_cast<off_t>(length);
    if (retry_interrupted([&] { return ::ftruncate(descriptor_.get(), offset); }) != 0) fail(errno);
    if (::lseek(descriptor_.get(), offset, SEEK_SET) < 0) fail(errno);
  }

  // A file this open created is on disk only once its directory entry is:
  // the folder is synced too, the first time.
  void sync() override {
    if (retry_interrupted([&] { return ::fsync(descriptor_.get()); }) != 0) fail(errno);
    if (directory_to_sync_.empty()) return;
    const OwnedDescriptor folder(
        retry_interrupted([&] { return ::open(directory_to_sync_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (!folder.valid()) fail(errno);
    if (retry_interrupted([&] { return ::fsync(folder.get()); }) != 0) fail(errno);
    directory_to_sync_.clear();
  }

  void sync_directory_too(std::string directory) { directory_to_sync_ = std::move(directory); }

  void lock(LockMode mode) override {
    if (retry_interrupted([&] { return ::flock(descriptor_.get(), operation_for(mode)); }) != 0) fail(errno);
  }

  bool try_lock(LockMode mode) override {
    const int operation = operation_for(mode) | LOCK_NB;
    if (retry_interrupted([&] { return ::flock(descriptor_.get(), operation); }) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    fail(errno);
  }

  void unlock() override {
    if (retry_interrupted([&] { return ::flock(descriptor_.get(), LOCK_UN); }) != 0) fail(errno);
  }

  // The descriptor is gone after close() whatever it reports, so a second
  // close does nothing; an interrupted close is not made again.
  void close() override {
    if (descriptor_.close() != 0 && errno != EINTR) fail(errno);
  }

  std::optional<FileIdentity> identity() override {
    struct stat info;
    if (::fstat(descriptor_.get(), &info) != 0) fail(errno);
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  }

  std::optional<FileAccess> access() override {
    struct stat info;
    if (::fstat(descriptor_.get(), &info) != 0) fail(errno);
    return FileAccess{static_cast<unsigned>(info.st_mode & 07777), static_cast<std::uint32_t>(info.st_gid),
                      static_cast<std::uint32_t>(info.st_uid)};
  }

  // Owner and group first: giving a file another one may clear its set-id bits.
  void set_access(const FileAccess& access) override {
    const auto group = static_cast<gid_t>(access.group);
    const bool owned = access.owner && ::fchown(descriptor_.get(), static_cast<uid_t>(*access.owner), group) == 0;
    if (!owned && ::fchown(descriptor_.get(), static_cast<uid_t>(-1), group) != 0) {
      // Not a group of this user's: the new file keeps the user's own.
    }
    if (::fchmod(descriptor_.get(), static_cast<mode_t>(access.mode)) != 0) fail(errno);
  }

  std::optional<std::uint64_t> link_count() override {
    struct stat info;
    if (::fstat(descriptor_.get(), &info) != 0) fail(errno);
    return static_cast<std::uint64_t>(info.st_nlink);
  }

  // A file made by create_unnamed: without a name (O_TMPFILE), or with the
  // fresh name temporary_name until it is put in place.
  void mark_unnamed(std::string temporary_name) {
    unnamed_ = true;
    temporary_name_ = std::move(temporary_name);
  }

  // The nameless file is linked under a fresh name beside path (linkat
  // never replaces a name, and no one could have planted this one), then
  // renamed over path, which replaces a link at path rather than follow it.
  void put_in_place(const std::string& path) override {
    if (!unnamed_) throw RaisedError(error_number::kInternalError, 0, path);
    if (temporary_name_.empty()) link_beside(path);
    if (::rename(temporary_name_.c_str(), path.c_str()) != 0) {
      const int rename_error = errno;
      ::unlink(temporary_name_.c_str());
      temporary_name_.clear();
      throw file_error(rename_error, path);
    }
    temporary_name_.clear();
    unnamed_ = false;
  }

  int descriptor() const { return descriptor_.get(); }

  // Reads then wait for data in slices, and a stop request ends the wait: a
  // pipe whose writer is idle must not hold the run past one.
  void hear_stops(StopSignals* stops) { stops_ = stops; }

 private:
  static int operation_for(LockMode mode) { return mode == LockMode::kShared ? LOCK_SH : LOCK_EX; }

  // A failure of a call on the open file: no name lookup is involved.
  [[noreturn]] void fail(int errno_value) const { throw file_error(errno_value, path_); }

  void wait_readable() {
    for (;;) {
      if (stops_->any_request()) fail(EINTR);
      pollfd watched{descriptor_.get(), POLLIN, 0};
      const int ready = ::poll(&watched, 1, kStopSlice);
      if (ready > 0 || (ready < 0 && errno != EINTR)) return;  // data, its end, or a failure for read to report
    }
  }

  void link_beside(const std::string& path) {
    const std::string own_name = "/proc/self/fd/" + std::to_string(descriptor_.get());
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::string name = unguessable_name_beside(path);
      if (::linkat(AT_FDCWD, own_name.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporary_name_ = std::move(name);
        return;
      }
      if (errno != EEXIST) fail(errno);
    }
    fail(EEXIST);
  }

  OwnedDescriptor descriptor_;
  bool unnamed_ = false;
  std::string temporary_name_;  // ours alone; removed unless put in place
  StopSignals* stops_ = nullptr;
  std::string path_;
  std::string directory_to_sync_;
};

bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

[[noreturn]] void raise_not_a_file(const struct stat& info, const std::string& path) {
  if (S_ISDIR(info.st_mode)) raise_errno(EISDIR, path);
  throw RaisedError(error_number::kBadFileName, 0, path);
}

// What the name leads to is looked at before it is opened, so that no
// device is opened at all (some act on an open or a close); a name that
// leads nowhere is left to the open to report.
void refuse_if_not_a_file(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) raise_not_a_file(info, path);
}

// Every file the program opens by name is a regular file: a folder raises
// 75, a named pipe, a device or a socket 64, before anything is read or
// written. The open itself does not wait (a named pipe would hold it until
// another process opened the other end) and takes no controlling
// terminal; the descriptor, checked once more, is then made blocking.
std::unique_ptr<File> open_file(const std::string& path, int flags) {
  refuse_if_not_a_file(path);
  const int descriptor =
      retry_interrupted([&] { return ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666); });
  if (descriptor < 0) {
    const int open_error = errno;
    refuse_if_not_a_file(path);  // it became one meanwhile
    raise_errno(open_error, path);
  }
  auto file = std::make_unique<PosixFile>(descriptor, path);
  struct stat info;
  if (::fstat(descriptor, &info) != 0) raise_errno(errno, path);
  if (!S_ISREG(info.st_mode)) raise_not_a_file(info, path);
  const int status_flags = ::fcntl(descriptor, F_GETFL);
  if (status_flags < 0 || ::fcntl(descriptor, F_SETFL, status_flags & ~O_NONBLOCK) != 0) raise_errno(errno, path);
  return file;
}

// Takes every lock at once and holds none: a reader's lock where the lock
// file may not be opened.
class NoLock final : public LockableFile {
 public:
  void lock(LockMode) override {}
  bool try_lock(LockMode) override { return true; }
  void unlock() override {}
};

mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Read and write for the owner, and for the group and others only where
// they may write the file: a reader of the list cannot hold its lock.
mode_t lock_mode_for(mode_t file_mode) {
  mode_t mode = S_IRUSR | S_IWUSR;
  if ((file_mode & S_IWGRP) != 0) mode |= S_IRGRP | S_IWGRP;
  if ((file_mode & S_IWOTH) != 0) mode |= S_IROTH | S_IWOTH;
  return mode;
}

int open_lock_file(const std::string& lock_path, bool create, mode_t mode, bool& created) {
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  created = false;
  for (;;) {
    const int descriptor = retry_interrupted([&] { return ::open(lock_path.c_str(), flags); });
    if (descriptor >= 0 || errno != ENOENT || !create) return descriptor;
    const int made = retry_interrupted([&] { return ::open(lock_path.c_str(), flags | O_CREAT | O_EXCL, mode); });
    if (made >= 0) {
      created = true;
      return made;
    }
    if (errno != EEXIST) return made;  // else made by another process meanwhile: opened as it stands
  }
}

// What opening the lock file of one file needs to know of that file.
struct LockOpening {
  std::string guarded;  // the file whose lock this is
  std::string lock_path;
  bool writing = false;  // a writer's open, which may make the lock file
  mode_t mode = 0;
  std::optional<struct stat> file;  // the guarded file, where it is there
  std::optional<uid_t> folder_owner;
};

// The users who may write the list make its lock file: this user, root,
// the list's owner, the folder's owner. A file of anyone else's, or one
// that is no regular file of one name, was planted.
bool trusted_lock(const struct stat& info, const LockOpening& opening) {
  const bool trusted_owner = info.st_uid == ::geteuid() || info.st_uid == 0 ||
                             (opening.file && info.st_uid == opening.file->st_uid) ||
                             (opening.folder_owner && info.st_uid == *opening.folder_owner);
  return trusted_owner && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// A new lock file gets the guarded file's group (and owner, for the
// super-user) and the mode only its writers may open.
void give_lock_access(int descriptor, const LockOpening& opening) {
  if (!opening.file) return;
  const uid_t owner = ::geteuid() == 0 ? opening.file->st_uid : static_cast<uid_t>(-1);
  if (::fchown(descriptor, owner, opening.file->st_gid) != 0) {
    // Not a group of this user's: the lock file keeps the user's own.
  }
  if (::fchmod(descriptor, opening.mode) != 0)
    raise_errno(errno, opening.lock_path);  // the umask may have taken bits
}

std::unique_ptr<PosixFile> blocking_lock_file(int descriptor, const std::string& lock_path) {
  auto file = std::make_unique<PosixFile>(descriptor, lock_path);
  const int status_flags = ::fcntl(descriptor, F_GETFL);
  if (status_flags < 0 || ::fcntl(descriptor, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    raise_errno(errno, lock_path);
  }
  return file;
}

// A fresh lock file beside the planted one, under a name nobody can have
// made, already locked: whoever opens it once it is in place waits for us.
int fresh_locked_file(const LockOpening& opening, std::string& name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    name = unguessable_name_beside(opening.lock_path);
    const int descriptor = retry_interrupted([&] {
      return ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    opening.mode);
    });
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) raise_errno(errno, opening.lock_path);
    try {
      give_lock_access(descriptor, opening);
    } catch (...) {
      ::close(descriptor);
      ::unlink(name.c_str());
      throw;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      const int lock_error = errno;
      ::close(descriptor);
      ::unlink(name.c_str());
      raise_errno(lock_error, opening.lock_path);
    }
    return descriptor;
  }
  raise_errno(EEXIST, opening.lock_path);
}

// The lock file, opened (made, for a writer, where missing); a planted one
// is put aside for a fresh one where this process may (squatted_names.h).
// Nothing: a reader's open where the lock file cannot be used.
std::unique_ptr<PosixFile> open_trusted_lock(const LockOpening& opening) {
  constexpr int kAttempts = 8;  // each lost only to another writer's own replacement
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    bool created = false;
    const int descriptor = open_lock_file(opening.lock_path, opening.writing, opening.mode, created);
    if (descriptor >= 0) {
      struct stat info;
      if (::fstat(descriptor, &info) != 0) {
        const int stat_error = errno;
        ::close(descriptor);
        raise_errno(stat_error, opening.lock_path);
      }
      if (trusted_lock(info, opening)) {
        auto file = blocking_lock_file(descriptor, opening.lock_path);
        if (created) give_lock_access(descriptor, opening);
        return file;
      }
      ::close(descriptor);
      if (!opening.writing) return nullptr;
    } else {
      if (!opening.writing) return nullptr;
      // A link (even to nothing), a folder, a socket: planted as surely.
      if (errno != ELOOP && errno != EISDIR && errno != ENXIO && errno != EOPNOTSUPP) {
        raise_errno(errno, opening.lock_path);
      }
    }
    Squatter squatter;
    if (!squatter_at(opening.lock_path, squatter)) continue;  // gone meanwhile
    std::string fresh_name;
    const int fresh = fresh_locked_file(opening, fresh_name);
    try {
      if (replace_squatter(fresh_name, opening.lock_path, squatter))
        return blocking_lock_file(fresh, opening.lock_path);
    } catch (...) {
      ::close(fresh);
      throw;
    }
    ::close(fresh);
  }
  raise_errno(EBUSY, opening.lock_path);
}

// A lock file's locks, held only on the file its name leads to: a lock
// taken on one put aside meanwhile (a planted one another writer
// replaced) is let go and taken again on the file now there, so that all
// writers lock one inode.
class NamedLock final : public LockableFile {
 public:
  NamedLock(std::unique_ptr<PosixFile> file, LockOpening opening)
      : file_(std::move(file)), opening_(std::move(opening)) {}

  void lock(LockMode mode) override {
    for (;;) {
      if (!file_) return;  // a reader's whose lock file can no longer be used
      file_->lock(mode);
      if (still_named()) return locked(mode);
      open_again();
    }
  }
  bool try_lock(LockMode mode) override {
    for (;;) {
      if (!file_) return true;
      if (!file_->try_lock(mode)) return false;
      if (still_named()) {
        locked(mode);
        return true;
      }
      open_again();
    }
  }
  void unlock() override {
    if (file_) file_->unlock();
  }

 private:
  bool still_named() {
    struct stat named;
    return ::lstat(opening_.lock_path.c_str(), &named) == 0 &&
           FileIdentity{static_cast<std::uint64_t>(named.st_dev), static_cast<std::uint64_t>(named.st_ino)} ==
               file_->identity();
  }
  void open_again() {
    file_->unlock();
    file_->close();
    file_ = open_trusted_lock(opening_);
  }
  // No rewrite of the file runs while its writer's lock is held: a copy of
  // one that was killed is removed now, once an opening.
  void locked(LockMode mode) {
    if (mode != LockMode::kExclusive || !opening_.writing || swept_) return;
    swept_ = true;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    remove_leftover_rewrites(opening_.guarded, opening_.file ? opening_.file->st_uid : ::geteuid(), now);
  }

  std::unique_ptr<PosixFile> file_;
  LockOpening opening_;
  bool swept_ = false;
};

}  // namespace

// The lock file is created, never truncated, and never opened through a
// link; one that is not a regular file of one of the list's writers (a
// planted one) takes no lock of ours: a writer puts it aside for a fresh
// one where it may, and otherwise names whose it is and how to mend it.
std::unique_ptr<LockableFile> PosixFileSystem::open_lock(const std::string& path, LockUse use) {
  const std::string guarded = link_target(path);
  LockOpening opening;
  opening.guarded = guarded;
  opening.lock_path = lock_path_for(guarded);
  struct stat file_info {};
  if (::stat(guarded.c_str(), &file_info) == 0) opening.file = file_info;
  struct stat folder_info {};
  if (::stat(folder_of(opening.lock_path).c_str(), &folder_info) == 0) opening.folder_owner = folder_info.st_uid;
  // One who may not write the file makes no lock file for it: its own
  // open or write meets the file's refusal.
  opening.writing =
      use == LockUse::kWriting && (!opening.file || ::faccessat(AT_FDCWD, guarded.c_str(), W_OK, AT_EACCESS) == 0);
  opening.mode = lock_mode_for(opening.file ? file_info.st_mode : 0666 & ~current_umask());
  std::unique_ptr<PosixFile> file = open_trusted_lock(opening);
  if (!file) return std::make_unique<NoLock>();
  return std::make_unique<NamedLock>(std::move(file), std::move(opening));
}

std::string PosixFileSystem::lock_holders(const std::string& path) {
  const std::string lock_path = lock_path_for(link_target(path));
  struct stat info;
  if (::lstat(lock_path.c_str(), &info) != 0) return {};
  std::string text = lock_path;
  while (text.substr(0, 2) == "./") text.erase(0, 2);
  const passwd* owner = ::getpwuid(info.st_uid);
  text += " is " + (owner != nullptr ? std::string(owner->pw_name) : "user " + std::to_string(info.st_uid)) + "'s";
  std::ifstream locks("/proc/locks");
  const std::string locks_text((std::istreambuf_iterator<char>(locks)), std::istreambuf_iterator<char>());
  const std::vector<long> pids = lock_holder_pids(locks_text, static_cast<std::uint64_t>(info.st_dev),
                                                  static_cast<std::uint64_t>(info.st_ino));
  for (std::size_t i = 0; i < pids.size(); ++i) {
    text += (i == 0 ? (pids.size() == 1 ? "; process " : "; processes ") : ", ") + std::to_string(pids[i]);
  }
  if (!pids.empty()) text += pids.size() == 1 ? " holds it" : " hold it";
  return text;
}

std::optional<std::string> PosixFileSystem::find_any_case(const std::string& directory, const std::string& name) {
  std::optional<std::string> found;
  for (std::string& entry : names_in_directory_matching(directory, name)) {
    if (entry == name) return entry;
    // Of several spellings, the same one every time.
    if (!found || *found > entry) found = std::move(entry);
  }
  return found;
}

std::unique_ptr<File> PosixFileSystem::open_for_reading(const std::string& path) {
  return open_file(path, O_RDONLY);
}

std::unique_ptr<File> PosixFileSystem::open_for_appending(const std::string& path) {
  // Readable too, so the writer can look at the list's last bytes. A file
  // not there yet is made by this open alone, never through a link put at
  // its name (O_EXCL | O_NOFOLLOW); one that is there, or a link to one,
  // is opened as it stands.
  constexpr int kAppend = O_RDWR | O_APPEND;
  if (!exists(path)) {
    const int descriptor = retry_interrupted([&] {
      return ::open(path.c_str(), kAppend | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    });
    if (descriptor >= 0) {
      auto file = std::make_unique<PosixFile>(descriptor, path);
      file->sync_directory_too(folder_of(path));
      return file;
    }
    if (errno != EEXIST) raise_errno(errno, path);
    // Made meanwhile, or a link: opened below like any name that is there.
  }
  return open_file(path, kAppend);
}

// O_EXCL refuses every name that exists, a link (even one that leads
// nowhere) included, so nothing planted there is opened.
std::unique_ptr<File> PosixFileSystem::create(const std::string& path) {
  const int descriptor = retry_interrupted(
      [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666); });
  if (descriptor < 0) raise_errno(errno, path);
  auto file = std::make_unique<PosixFile>(descriptor, path);
  file->sync_directory_too(folder_of(path));
  return file;
}

// The name is looked at without following it first, so that neither a
// link nor a device is opened; O_NOFOLLOW catches a link put there since.
// One owned by another user, or with a second name (a hard link to some
// file of the super-user's), is nobody's to append to.
std::unique_ptr<File> PosixFileSystem::open_side_file(const std::string& path,
                                                      std::optional<std::uint32_t> trusted_owner) {
  struct stat named;
  const bool new_file = ::lstat(path.c_str(), &named) != 0;
  if (!new_file && S_ISLNK(named.st_mode)) raise_errno(ELOOP, path);
  if (!new_file && !S_ISREG(named.st_mode)) raise_not_a_file(named, path);
  const int descriptor = retry_interrupted([&] {
    return ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  0666);
  });
  if (descriptor < 0) raise_errno(errno, path);
  auto file = std::make_unique<PosixFile>(descriptor, path);
  struct stat info;
  if (::fstat(descriptor, &info) != 0) raise_errno(errno, path);
  if (!S_ISREG(info.st_mode)) raise_not_a_file(info, path);
  const bool trusted =
      info.st_uid == ::geteuid() || info.st_uid == 0 || (trusted_owner && info.st_uid == *trusted_owner);
  if (!trusted || info.st_nlink != 1) throw file_error(EPERM, path);
  const int status_flags = ::fcntl(descriptor, F_GETFL);
  if (status_flags < 0 || ::fcntl(descriptor, F_SETFL, status_flags & ~O_NONBLOCK) != 0) raise_errno(errno, path);
  if (new_file) file->sync_directory_too(folder_of(path));
  return file;
}

std::unique_ptr<File> PosixFileSystem::create_fresh_side_file(const std::string& path, std::string& made) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits)) raise_errno(errno, path);
    made = path + "." + std::to_string(bits);
    const int descriptor = retry_interrupted([&] {
      return ::open(made.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    });
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) raise_errno(errno, made);
    auto file = std::make_unique<PosixFile>(descriptor, made);
    file->sync_directory_too(folder_of(made));
    return file;
  }
  raise_errno(EEXIST, path);
}

// O_TMPFILE where the file system has it; else a fresh name beside path
// made with O_EXCL, which no planted file or link can stand in for (and
// which the next writer removes, should this process be killed).
std::unique_ptr<File> PosixFileSystem::create_unnamed(const std::string& path) {
  const std::string directory = folder_of(path);
  // As an open that creates a file would make it; a rewrite gives it the
  // old file's access.
  const int descriptor = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (descriptor >= 0) {
    auto file = std::make_unique<PosixFile>(descriptor, path);
    file->mark_unnamed({});
    return file;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) raise_errno(errno, path);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = unguessable_name_beside(path);
    const int named = retry_interrupted(
        [&] { return ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666); });
    if (named < 0 && errno == EEXIST) continue;
    if (named < 0) raise_errno(errno, path);
    auto file = std::make_unique<PosixFile>(named, path);
    file->mark_unnamed(std::move(name));
    return file;
  }
  raise_errno(EEXIST, path);
}

std::unique_ptr<File> PosixFileSystem::open_standard_input() {
  const int descriptor = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) throw file_error(errno == EBADF ? ENOENT : errno, "");
  auto file = std::make_unique<PosixFile>(descriptor, "");
  file->hear_stops(stops_);
  return file;
}

std::unique_ptr<File> PosixFileSystem::create_scratch() {
  const char* folder = std::getenv("TMPDIR");
  const std::string directory = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  int descriptor = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without unnamed files: a private name, gone at once.
    std::string name = directory + "/dialguard-XXXXXX";
    descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor >= 0) ::unlink(name.c_str());
  }
  if (descriptor < 0) raise_errno(errno, directory + "/");
  return std::make_unique<PosixFile>(descriptor);
}

void PosixFileSystem::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) raise_errno(errno, path);
}

std::optional<FileIdentity> PosixFileSystem::identity_of(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    raise_errno(errno, path);
  }
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<NameFacts> PosixFileSystem::name_facts(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    raise_errno(errno, path);
  }
  NameFacts facts;
  if (S_ISDIR(info.st_mode)) facts.kind = NameFacts::Kind::kFolder;
  if (S_ISLNK(info.st_mode)) facts.kind = NameFacts::Kind::kSymbolicLink;
  if (S_ISFIFO(info.st_mode)) facts.kind = NameFacts::Kind::kNamedPipe;
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) facts.kind = NameFacts::Kind::kDevice;
  if (S_ISSOCK(info.st_mode)) facts.kind = NameFacts::Kind::kSocket;
  facts.identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  facts.links = static_cast<std::uint64_t>(info.st_nlink);
  facts.ours = info.st_uid == ::geteuid();
  facts.owner = static_cast<std::uint32_t>(info.st_uid);
  const passwd* owner = ::getpwuid(info.st_uid);
  facts.owner_name = owner != nullptr ? std::string(owner->pw_name) : "user " + std::to_string(info.st_uid);
  return facts;
}

StandardOutputKind PosixFileSystem::standard_output_kind() {
  struct stat info;
  if (::fstat(STDOUT_FILENO, &info) != 0) return StandardOutputKind::kOther;
  if (::isatty(STDOUT_FILENO) != 0) return StandardOutputKind::kTerminal;
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return StandardOutputKind::kPipe;
  if (S_ISREG(info.st_mode)) return StandardOutputKind::kRegularFile;
  return StandardOutputKind::kOther;
}

std::unique_ptr<File> PosixFileSystem::open_standard_output() {
  const int descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) throw file_error(errno, "standard output");
  return std::make_unique<PosixFile>(descriptor, "standard output");
}

std::optional<std::uint32_t> PosixFileSystem::owner_of(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint32_t>(info.st_uid);
}

void PosixFileSystem::rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) raise_errno(errno, from);
}

void PosixFileSystem::sync_directory(const std::string& directory) { sync_folder(directory); }

std::string PosixFileSystem::link_target(const std::string& path) {
  constexpr int kMostLinks = 40;  // as the kernel follows them (ELOOP)
  std::string name = path;
  for (int links = 0; links < kMostLinks; ++links) {
    std::array<char, 4096> target;
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    if (length < 0) return name;  // EINVAL: no link; anything else: as it stands
    if (static_cast<std::size_t>(length) == target.size()) return path;
    std::string next(target.data(), static_cast<std::size_t>(length));
    const std::size_t slash = name.find_last_of('/');
    if (next.front() != '/' && slash != std::string::npos) next.insert(0, name, 0, slash + 1);
    name = std::move(next);
  }
  return path;
}

}  // namespace dg
