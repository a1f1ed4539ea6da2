#pragma once
// Every file operation of the program goes through this interface, so the
// phone list can be tested against an in-memory disk with injected faults.
// Each operation either succeeds or raises RaisedError with the program's
// error number for the failure (the POSIX implementation maps errno).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/raised_error.h"

namespace dg {

enum class LockMode { kShared, kExclusive };

// Which file an open file or a name leads to: a list replaced by renaming a
// new file over it is another file under the same name.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Who may use a file: its permission bits and its group. A file that
// replaces another is given the old one's, so that every node that could
// write the old list can write the new one.
struct FileAccess {
  unsigned mode = 0;  // the permission bits (07777)
  std::uint32_t group = 0;
  std::optional<std::uint32_t> owner;  // none: whoever makes the file
};

// A file's roles, each an interface of its own, so that code asks only
// for what it uses (a lock file is locked and nothing else) and a wrapper
// (ForwardingFile) overrides only what it changes.

// Reading: sequentially from the current position, or at an offset.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to size bytes from the current position; 0 at the end.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  virtual std::uint64_t size() = 0;
  // Reads up to size bytes at offset without moving the position; a file
  // opened for appending allows it too. Returns 0 past the end.
  virtual std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) = 0;
};

class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes every byte or raises (a short write raises 61, disk full); bytes
  // written before the failure may stay in the file.
  virtual void write(const char* data, std::size_t size) = 0;
  // Cuts the file to length and puts the writing position there.
  virtual void truncate(std::uint64_t length) = 0;
  // Forces written data to the disk.
  virtual void sync() = 0;
};

// Advisory lock on the whole file, held until unlock() or the file is
// closed (destroying it closes it).
class LockableFile {
 public:
  virtual ~LockableFile() = default;
  virtual void lock(LockMode mode) = 0;
  // Answers false when another process holds a conflicting lock.
  virtual bool try_lock(LockMode mode) = 0;
  virtual void unlock() = 0;
};

// An open file in every role, and what the file system tells of it.
class File : public ReadableFile, public WritableFile, public LockableFile {
 public:
  ~File() override = default;  // closes quietly if close() was not called

  virtual void close() = 0;
  // Which file this is; nothing where that cannot be told (standard input).
  virtual std::optional<FileIdentity> identity() { return std::nullopt; }
  // Its access; nothing where that cannot be told.
  virtual std::optional<FileAccess> access() { return std::nullopt; }
  // Gives it access's permission bits (raises on failure), and its owner
  // and group where the user may give them (the super-user may: a list
  // rewritten by root stays the BBS user's); otherwise they stay.
  virtual void set_access(const FileAccess&) {}
  // How many names (hard links) the file has; nothing where that cannot be
  // told.
  virtual std::optional<std::uint64_t> link_count() { return std::nullopt; }
  // For a file from FileSystem::create_unnamed only: gives it the name
  // path in one step, replacing whatever path named (a link at path is
  // replaced, never followed). Raises the file system's error; path is
  // as it was then. Files of other kinds raise 51.
  virtual void put_in_place(const std::string& path);
};

// Hands every call to its target, so that a wrapper (a view of the file, a
// file whose locks are taken elsewhere) overrides only what it changes.
// Raises whatever the target raises.
class ForwardingFile : public File {
 public:
  explicit ForwardingFile(File& target) : target_(&target) {}
  explicit ForwardingFile(std::unique_ptr<File> target) : owned_(std::move(target)), target_(owned_.get()) {}

  std::size_t read(char* buffer, std::size_t size) override { return target_->read(buffer, size); }
  std::uint64_t size() override { return target_->size(); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    return target_->read_at(offset, buffer, size);
  }
  void write(const char* data, std::size_t size) override { target_->write(data, size); }
  void truncate(std::uint64_t length) override { target_->truncate(length); }
  void sync() override { target_->sync(); }
  void lock(LockMode mode) override { target_->lock(mode); }
  bool try_lock(LockMode mode) override { return target_->try_lock(mode); }
  void unlock() override { target_->unlock(); }
  void close() override { target_->close(); }
  std::optional<FileIdentity> identity() override { return target_->identity(); }
  std::optional<FileAccess> access() override { return target_->access(); }
  void set_access(const FileAccess& access) override { target_->set_access(access); }
  std::optional<std::uint64_t> link_count() override { return target_->link_count(); }
  void put_in_place(const std::string& path) override { target_->put_in_place(path); }

 protected:
  File& target() { return *target_; }
  // Hands the calls to another file from now on (a name opened afresh).
  void retarget(std::unique_ptr<File> target) {
    owned_ = std::move(target);
    target_ = owned_.get();
  }

 private:
  std::unique_ptr<File> owned_;
  File* target_;
};

inline void File::put_in_place(const std::string&) { throw RaisedError(error_number::kInternalError); }

// What a name stands for, looked at without following a link: what an
// output opened by name may replace.
struct NameFacts {
  enum class Kind { kRegularFile, kFolder, kSymbolicLink, kNamedPipe, kDevice, kSocket };
  Kind kind = Kind::kRegularFile;
  FileIdentity identity;
  std::uint64_t links = 1;
  bool ours = false;        // owned by the user this process runs as
  std::uint32_t owner = 0;  // its user id
  std::string owner_name;   // "bbs", or "user 1007" where no name is known
};

// Where the process's standard output goes.
enum class StandardOutputKind { kPipe, kRegularFile, kTerminal, kOther };

// What a lock is taken for: a writer's lock may make the lock file; a
// reader only uses one that is there.
enum class LockUse { kReading, kWriting };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The name of the entry of directory whose name equals name in any
  // letter case (the exact spelling first), or nothing.
  virtual std::optional<std::string> find_any_case(const std::string& directory, const std::string& name) = 0;
  // The three opens by name take regular files only: a name that leads to
  // a folder raises 75, one that leads to a named pipe, a device or a
  // socket 64, before anything is read or written (and without waiting).
  // Opens an existing file for reading from its first byte (53 if missing).
  virtual std::unique_ptr<File> open_for_reading(const std::string& path) = 0;
  // Opens for writing at the end, creating an empty file if none exists.
  virtual std::unique_ptr<File> open_for_appending(const std::string& path) = 0;
  // Creates a new file, open for writing: never through a symbolic link
  // and never over anything that stands at the name already (58, File
  // Already Exists, whatever it is).
  virtual std::unique_ptr<File> create(const std::string& path) = 0;
  // Opens a file beside the list that the program appends to (DGLIST.BAD,
  // the change log), creating it when missing, in a folder that others may
  // write: never through a symbolic link (76), only a regular file (75 for
  // a folder, 64 for anything else), and only one owned by this user, the
  // super-user or trusted_owner (75, EPERM): nobody else's file gets our
  // lines. Readable too (read_at).
  virtual std::unique_ptr<File> open_side_file(const std::string& path,
                                               std::optional<std::uint32_t> trusted_owner);
  // A new, empty file in path's folder, to be put in place at path, that no
  // other process can have opened or named: open for writing and read_at,
  // nameless (or under a name nobody can guess, the one a killed rewrite
  // leaves beside path) until File::put_in_place gives it one; one never
  // put in place is gone once closed. Its errors name path. Raises the
  // file system's error.
  virtual std::unique_ptr<File> create_unnamed(const std::string& path);
  // A new side file (open_side_file) named path, a dot and a random number
  // nobody can guess ("DGLIST.BAD.8403169327746182257"), made by this
  // call alone; made names its path. Raises the file system's error.
  virtual std::unique_ptr<File> create_fresh_side_file(const std::string& path, std::string& made);
  virtual void remove(const std::string& path) = 0;
  // The process's standard input as a file open for reading (an import
  // read from a pipe). Implementations without one raise 53.
  virtual std::unique_ptr<File> open_standard_input();
  // A new, empty file without a name, open for writing and for read_at and
  // gone once closed (an import's copy of a standard input it reads twice).
  // Raises the file system's error; implementations without one raise 51.
  virtual std::unique_ptr<File> create_scratch();

  // What the name path stands for, its last part not followed; nothing
  // when no such name exists. Raises the file system's error otherwise.
  virtual std::optional<NameFacts> name_facts(const std::string& path);
  // Where standard output goes, and standard output as a file open for
  // writing (closing it leaves the process's own be). Implementations
  // without one answer kOther and raise 51.
  virtual StandardOutputKind standard_output_kind() { return StandardOutputKind::kOther; }
  virtual std::unique_ptr<File> open_standard_output();

  // Which file path leads to now; nothing when no file has that name.
  virtual std::optional<FileIdentity> identity_of(const std::string& path);
  // The file whose locks stand for the locks of the file at path, so that
  // only those who may write that file can hold them (anyone who may read
  // a file may lock it): its lock file beside it (lock_path_for). For
  // kWriting it is made when missing, with the file's group (and owner,
  // for the super-user), read and write only for those who may write the
  // file; it must be a regular file of this user's, the super-user's or
  // the file's owner's (75, EPERM, otherwise). For kReading one that is
  // missing, may not be opened or is nobody's to trust is not used: the
  // answer then takes every lock at once without locking anything (a
  // reader reads unlocked). Nothing: this disk has no lock files, and the
  // file is locked itself. Raises the file system's errors for kWriting.
  virtual std::unique_ptr<LockableFile> open_lock(const std::string&, LockUse) { return nullptr; }
  // For a message on a lock waited for in vain: who may hold the lock of
  // the file at path ("DGLIST.LCK is bbs's; process 4711 holds it"), or ""
  // where nothing can be told.
  virtual std::string lock_holders(const std::string&) { return {}; }
  // Who owns what path leads to; nothing when that cannot be told.
  virtual std::optional<std::uint32_t> owner_of(const std::string&) { return std::nullopt; }
  // Gives the file from the name to, in one step: a file that to named
  // before is replaced (both names in one folder). Raises the file
  // system's error; nothing has changed then.
  virtual void rename(const std::string& from, const std::string& to);
  // Forces directory's entries (a rename, a new name) to the disk.
  virtual void sync_directory(const std::string& directory);
  // The name path leads to through symbolic links, followed to the last
  // (relative ones from their link's folder): what a rename that replaces
  // the file must name, or it would replace the link. path itself when it
  // is no link, or the links cannot be read; never raises.
  virtual std::string link_target(const std::string& path) { return path; }
};

inline std::unique_ptr<File> FileSystem::open_standard_input() { throw RaisedError(error_number::kFileNotFound); }
inline std::optional<NameFacts> FileSystem::name_facts(const std::string&) { return std::nullopt; }
inline std::unique_ptr<File> FileSystem::open_standard_output() {
  throw RaisedError(error_number::kInternalError);
}
inline std::unique_ptr<File> FileSystem::create_scratch() { throw RaisedError(error_number::kInternalError); }
inline std::unique_ptr<File> FileSystem::open_side_file(const std::string& path, std::optional<std::uint32_t>) {
  return open_for_appending(path);
}
inline std::unique_ptr<File> FileSystem::create_fresh_side_file(const std::string&, std::string&) {
  throw RaisedError(error_number::kInternalError);
}
inline std::unique_ptr<File> FileSystem::create_unnamed(const std::string&) {
  throw RaisedError(error_number::kInternalError);
}
// A disk that cannot tell which file a name leads to answers nothing (and
// no check is made); one that cannot rename or sync a folder raises 51.
inline std::optional<FileIdentity> FileSystem::identity_of(const std::string&) { return std::nullopt; }
inline void FileSystem::rename(const std::string&, const std::string&) {
  throw RaisedError(error_number::kInternalError);
}
inline void FileSystem::sync_directory(const std::string&) { throw RaisedError(error_number::kInternalError); }

}  // namespace dg
