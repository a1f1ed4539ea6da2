#pragma once
// The phone list's disk on Linux: POSIX calls on real files. Every failure
// raises RaisedError with the number that error_number_for_errno gives for
// its errno (a missing file whose directory is missing too is 76); a write
// that the disk will not take in full raises 61. Calls interrupted by a
// signal are made again.
#include "platform/file_system.h"
#include "platform/stop_signals.h"

namespace dg {

class PosixFileSystem final : public FileSystem {
 public:
  // stops, when given, ends a wait for standard input (a stop request
  // raises 51, EINTR, from the read).
  explicit PosixFileSystem(StopSignals* stops = nullptr) : stops_(stops) {}

  // Looks through directory's entries; nothing when it cannot be read (the
  // open that follows then reports why).
  std::optional<std::string> find_any_case(const std::string& directory, const std::string& name) override;
  std::unique_ptr<File> open_for_reading(const std::string& path) override;
  std::unique_ptr<File> open_for_appending(const std::string& path) override;
  std::unique_ptr<File> create(const std::string& path) override;
  std::unique_ptr<File> open_side_file(const std::string& path,
                                       std::optional<std::uint32_t> trusted_owner) override;
  // O_TMPFILE in folder, linked under a fresh random name and renamed over
  // the target by put_in_place; a fresh name made with O_EXCL where the
  // file system has no O_TMPFILE.
  std::unique_ptr<File> create_unnamed(const std::string& path) override;
  // O_CREAT | O_EXCL | O_NOFOLLOW at a name with 64 random bits.
  std::unique_ptr<File> create_fresh_side_file(const std::string& path, std::string& made) override;
  void remove(const std::string& path) override;
  // A duplicate of descriptor 0, so that closing it leaves standard input be.
  std::unique_ptr<File> open_standard_input() override;
  // In $TMPDIR (or /tmp): O_TMPFILE, or a name removed as soon as it is made.
  std::unique_ptr<File> create_scratch() override;
  // stat, rename and an fsync of the folder opened for reading.
  std::optional<FileIdentity> identity_of(const std::string& path) override;
  std::optional<std::uint32_t> owner_of(const std::string& path) override;
  // lstat, and the owner's name from the user database.
  std::optional<NameFacts> name_facts(const std::string& path) override;
  // A terminal, a pipe or socket, a regular file, or anything else
  // (a device, a closed descriptor).
  StandardOutputKind standard_output_kind() override;
  // A duplicate of descriptor 1.
  std::unique_ptr<File> open_standard_output() override;
  // DGLIST.LCK beside DGLIST.DAT (base/path_text.h lock_path_for), beside
  // the file a symbolic link leads to.
  std::unique_ptr<LockableFile> open_lock(const std::string& path, LockUse use) override;
  // The lock file's owner (its user name) and, from /proc/locks, the
  // processes that hold a lock on it.
  std::string lock_holders(const std::string& path) override;
  void rename(const std::string& from, const std::string& to) override;
  std::string link_target(const std::string& path) override;
  void sync_directory(const std::string& directory) override;

 private:
  StopSignals* stops_;
};

}  // namespace dg
